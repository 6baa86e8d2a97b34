// The program's own texts, held in GBK (code page 936) and converted for
// display. The Unicode reading of each is given beside it.
#pragma once

// 请在魔力宝贝文件夹内运行
inline const char kApplicationTitle[] =
    "\xc7\xeb\xd4\xda\xc4\xa7\xc1\xa6\xb1\xa6\xb1\xb4\xce\xc4\xbc\xfe\xbc\xd0"
    "\xc4\xda\xd4\xcb\xd0\xd0";
// 提示
inline const char kNoUpdateSetCaption[] = "\xcc\xe1\xca\xbe";
// 没有找到更新档，程序退出！
inline const char kNoUpdateSetText[] =
    "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd\xb8\xfc\xd0\xc2\xb5\xb5\xa3\xac\xb3\xcc"
    "\xd0\xf2\xcd\xcb\xb3\xf6\xa3\xa1";
// 恭喜
inline const char kCompleteCaption[] = "\xb9\xa7\xcf\xb2";
// 更新完成！
inline const char kCompleteText[] = "\xb8\xfc\xd0\xc2\xcd\xea\xb3\xc9\xa3\xa1";
