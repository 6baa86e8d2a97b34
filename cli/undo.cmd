@echo off
rem Packed in the release as a double-clickable file: undoes the last merge
rem recorded for the client folder this file lies in, with the command-line
rem program beside it, and keeps the window open on what it said. ASCII
rem only: cmd.exe reads a batch file in the console's code page; the
rem program and pause print their own texts in the system's language.
setlocal
cd /d "%~dp0" && graphic-updater.exe --undo
rem The program's exit status (0 undone, 1 refused or an error, 130
rem interrupted), or cd's 1, passed on to a caller.
set status=%errorlevel%
echo.
pause
exit /b %status%
