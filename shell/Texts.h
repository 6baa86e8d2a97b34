// The program's own texts, as the window shows them. UTF-8 source like the
// layout and the resources; the compiler stores them as UTF-16 for the W
// functions.
#pragma once

inline const wchar_t kApplicationTitle[] = L"请在魔力宝贝文件夹内运行";
inline const wchar_t kNoUpdateSetCaption[] = L"提示";
inline const wchar_t kNoUpdateSetText[] = L"没有找到更新档，程序退出！";
inline const wchar_t kCompleteCaption[] = L"恭喜";
inline const wchar_t kCompleteText[] = L"更新完成！";
