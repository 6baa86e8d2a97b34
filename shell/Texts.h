// The program's own texts, as the window shows them. UTF-8 source like the
// layout and the resources; the compiler stores them as UTF-16 for the W
// functions.
#pragma once

inline const wchar_t kApplicationTitle[] = L"请在魔力宝贝文件夹内运行";
inline const wchar_t kNoUpdateSetCaption[] = L"提示";
inline const wchar_t kNoUpdateSetText[] = L"没有找到更新档，程序退出！";
inline const wchar_t kCompleteCaption[] = L"恭喜";
inline const wchar_t kCompleteText[] = L"更新完成！";
// The buttons of the question about a set the client holds already, where
// its earlier merge can be taken out: Yes, No and Cancel (the default).
inline const wchar_t kTakeOutButton[] = L"取出它";
inline const wchar_t kAddAgainButton[] = L"再次添加";
inline const wchar_t kChangeNothingButton[] = L"不做改动";
