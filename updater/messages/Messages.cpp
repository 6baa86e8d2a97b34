/*
 * Holds the program's message texts and counted nouns in English and Chinese, and builds finished
 * strings from them. An id is cast to an index into a constant table, and compile-time checks keep
 * each table in the order of its enumeration, so no search is needed at run time. Say picks the
 * text by language and SayInWindow by what the window shows; both hand it to Fill, which puts the
 * arguments in place of {0}, {1} and so on. NounFor and CountOf make phrases such as "3 graphics",
 * which callers pass in as arguments. The tables are constant, so calls share no changing state.
 */
#include "updater/messages/Messages.h"

#include "platform/UserLanguage.h"

namespace {

// One message with its wordings. The placeholder numbers are a contract between the row and its
// callers: each wording may use the arguments in its own order, or leave some out, but a number
// must mean the same in all of them. In CutMergeForeign the English uses {0}, {1}, {2}, {4}, {5}
// and {7}, while the window's text uses {6} alone. Changing what a number stands for means
// changing each wording and each caller together, and the compiler checks none of this.
struct Row {
  // Read only by the compile-time order check; the lookups go by position and do not compare it.
  // It must still be right, since it is what ties the position of a row to its enumerator.
  TMsg Id;
  // Must not be null, as Fill reads it up to its terminating NUL. Near twins can number their
  // arguments differently: RecoveredUndo has the time in {1} and the amount removed in {0},
  // UndoFinished the other way round, so a call copied from one to the other would swap them.
  // Usage and UsageWindows repeat most of their text, so a change to an option belongs in both
  // rows and in both languages: four texts in all.
  const char* English;
  // Also what the window shows for a row without a text of its own, so an edit here can change
  // both outputs. The order of arguments may differ from the English: FindingTornRepairable puts
  // {2} before {1}. An argument made by CountOf brings its own unit, which is why PastTheEnd has
  // no word for bytes after {0}; where the unit stands in the text, as in HistorySet, the argument
  // has to be a bare number or the unit would appear twice.
  const char* Chinese;
  // The window's own shorter text, where it has one (the command line
  // tells the details); else the window shows the Chinese.
  const char* Window = nullptr;
};

// In the order of TMsg.
constexpr Row kMessages[] = {
    {TMsg::Usage,
     "usage: graphic-updater [--check] [--again] [DIR] [SET...]\n"
     "       graphic-updater [--verify | --history | --undo | --forget] [DIR]\n"
     "\n"
     "Appends the update set (Ainfo.bin, A.bin, Ginfo.bin, G.bin) in DIR to\n"
     "the client archives in DIR/BIN/puk3, then deletes the update set.\n"
     "DIR defaults to the current folder. A merge cut short (a kill, a power\n"
     "cut) is completed by the next run, as one merge.\n"
     "\n"
     "SET: an update set apart from the client: a folder that holds the four\n"
     "files, or a .zip that holds them at its root or in one folder (checked\n"
     "whole, unpacked into the temporary folder; the zip is kept). Each SET\n"
     "is merged in turn, as a merge of its own; a folder's files are deleted\n"
     "after it. With SETs, DIR (a folder that holds BIN/puk3) defaults to the\n"
     "program's folder when that holds BIN/puk3, else the current folder.\n"
     "\n"
     "  --check    walk the update set and report what a merge would append;\n"
     "             open the client archives for reading only, write and\n"
     "             delete nothing\n"
     "  --verify   check that every record of the client archives points at\n"
     "             data that is there; exit 0 when the archives are sound\n"
     "  --history  list the merges recorded for DIR\n"
     "  --undo     remove the last merge recorded for DIR, while nothing has\n"
     "             been appended to the client archives since\n"
     "  --forget   give up a merge or undo of DIR that was cut short and\n"
     "             cannot be completed: record it as settled, leaving the\n"
     "             client archives as they are\n"
     "  --again    merge an update set that the history shows merged into\n"
     "             this client already (and not undone); without it such a\n"
     "             set is refused, exit status 4, and --check warns\n"
     "  --sha256 FILE...\n"
     "             print the SHA-256 of each file, to compare with the\n"
     "             release's SHA256SUMS.txt\n"
     "  --help     show this text\n"
     "  --version  show the version\n"
     "Only one of --check, --verify, --history, --undo and --forget.\n"
     "\n"
     "exit status: 0 done; 1 an error (the client archives are left as they\n"
     "were), with --verify unsound archives, with --undo a refusal; 2 a bad\n"
     "command line (an unknown option, two of the options above, an empty\n"
     "DIR, a DIR that is missing or not a folder, a SET given to --verify,\n"
     "--history, --undo or --forget); 3 no update set in DIR; 4 the update\n"
     "set was merged into this client already (see --again);\n"
     "130 interrupted (a merge rolled back; an undo left for the next run)\n"
     "\n"
     "The merge history is kept outside DIR, in $GRAPHIC_UPDATER_HISTORY if\n"
     "set, else $XDG_STATE_HOME/graphic-updater or\n"
     "~/.local/state/graphic-updater; a relative path there is not used.\n"
     "Deleting it loses only recovery and undo.\n"
     "\n"
     "Messages are in Simplified Chinese when the locale (LC_ALL, LC_MESSAGES\n"
     "or LANG) is Chinese, else in English. Times are local time.\n",
     "用法：graphic-updater [--check] [--again] [目录] [更新档...]\n"
     "      graphic-updater [--verify | --history | --undo | --forget] [目录]\n"
     "\n"
     "把“目录”中的更新档（Ainfo.bin、A.bin、Ginfo.bin、G.bin）追加到\n"
     "“目录/BIN/puk3”中的客户端档案，然后删除更新档。\n"
     "目录默认为当前文件夹。中途被打断（强行结束、断电）的更新，下次运行时\n"
     "会补完，结果与只更新一次相同。\n"
     "\n"
     "“更新档”参数：客户端之外的更新档，可以是存有这四个文件的文件夹，或在\n"
     "根部或某一个文件夹中存有它们的 .zip 压缩包（先整体校验，再解压到临时\n"
     "文件夹；压缩包保留不动）。多个更新档依次更新，各算一次更新；文件夹中的\n"
     "更新档在更新后删除。给出更新档时，“目录”（存有 BIN/puk3 的文件夹）\n"
     "默认为本程序所在的文件夹（其中有 BIN/puk3 时），否则为当前文件夹。\n"
     "\n"
     "  --check    走查更新档，报告更新会追加什么；只以读取方式打开客户端\n"
     "             档案，不写入也不删除任何文件\n"
     "  --verify   检查客户端档案的每条记录是否都指向存在的数据；档案完好时\n"
     "             退出状态为 0\n"
     "  --history  列出“目录”的更新记录\n"
     "  --undo     撤销“目录”最近一次更新（仅当此后客户端档案没有再追加）\n"
     "  --forget   放弃“目录”中途被打断、又无法补完的更新或撤销：记为已了结，\n"
     "             客户端档案保持现状\n"
     "  --again    再次添加更新记录显示已添加到本客户端（且未撤销）的更新档；\n"
     "             不加此选项时拒绝添加这样的更新档（退出状态 4），--check\n"
     "             会给出警告\n"
     "  --sha256 文件...\n"
     "             显示各文件的 SHA-256 值，用来与发布包中的 SHA256SUMS.txt\n"
     "             对照\n"
     "  --help     显示本说明\n"
     "  --version  显示版本\n"
     "--check、--verify、--history、--undo 与 --forget 只能选用一个。\n"
     "\n"
     "退出状态：0 完成；1 出错（客户端档案保持原样），或使用 --verify 时\n"
     "档案有损坏，或使用 --undo 时拒绝撤销；2 命令行有误（未知选项、同用\n"
     "上述两个选项、目录参数为空、目录不存在或不是文件夹、给 --verify、\n"
     "--history、--undo 或 --forget 指定了更新档）；3 目录中没有\n"
     "更新档；4 该更新档已添加到本客户端（见 --again）；130 被中断（更新已回滚；撤销留待下次运行补完）\n"
     "\n"
     "更新记录保存在“目录”之外：设置了 $GRAPHIC_UPDATER_HISTORY 时在该处，\n"
     "否则在 $XDG_STATE_HOME/graphic-updater 或\n"
     "~/.local/state/graphic-updater；相对路径不会被采用。删除它只会失去\n"
     "补完与撤销。\n"
     "\n"
     "区域设置（LC_ALL、LC_MESSAGES 或 LANG）为中文时以简体中文提示，否则以\n"
     "英文提示。时间为当地时间。\n"},
    {TMsg::UsageWindows,
     "usage: graphic-updater [--check] [--again] [DIR] [SET...]\n"
     "       graphic-updater [--verify | --history | --undo | --forget] [DIR]\n"
     "\n"
     "Appends the update set (Ainfo.bin, A.bin, Ginfo.bin, G.bin) in DIR to\n"
     "the client archives in DIR/BIN/puk3, then deletes the update set.\n"
     "DIR defaults to the current folder. A merge cut short (a kill, a power\n"
     "cut) is completed by the next run, as one merge.\n"
     "\n"
     "SET: an update set apart from the client: a folder that holds the four\n"
     "files, or a .zip that holds them at its root or in one folder (checked\n"
     "whole, unpacked into the temporary folder; the zip is kept). Each SET\n"
     "is merged in turn, as a merge of its own; a folder's files are deleted\n"
     "after it. With SETs, DIR (a folder that holds BIN/puk3) defaults to the\n"
     "program's folder when that holds BIN/puk3, else the current folder.\n"
     "\n"
     "  --check    walk the update set and report what a merge would append;\n"
     "             open the client archives for reading only, write and\n"
     "             delete nothing\n"
     "  --verify   check that every record of the client archives points at\n"
     "             data that is there; exit 0 when the archives are sound\n"
     "  --history  list the merges recorded for DIR\n"
     "  --undo     remove the last merge recorded for DIR, while nothing has\n"
     "             been appended to the client archives since\n"
     "  --forget   give up a merge or undo of DIR that was cut short and\n"
     "             cannot be completed: record it as settled, leaving the\n"
     "             client archives as they are\n"
     "  --again    merge an update set that the history shows merged into\n"
     "             this client already (and not undone); without it such a\n"
     "             set is refused, exit status 4, and --check warns\n"
     "  --sha256 FILE...\n"
     "             print the SHA-256 of each file, to compare with the\n"
     "             release's SHA256SUMS.txt\n"
     "  --help, /? show this text\n"
     "  --version  show the version\n"
     "Only one of --check, --verify, --history, --undo and --forget.\n"
     "\n"
     "exit status: 0 done; 1 an error (the client archives are left as they\n"
     "were), with --verify unsound archives, with --undo a refusal; 2 a bad\n"
     "command line (an unknown option, two of the options above, an empty\n"
     "DIR, a DIR that is missing or not a folder, a SET given to --verify,\n"
     "--history, --undo or --forget); 3 no update set in DIR; 4 the update\n"
     "set was merged into this client already (see --again);\n"
     "130 interrupted (a merge rolled back; an undo left for the next run)\n"
     "\n"
     "The merge history is kept outside DIR: in %GRAPHIC_UPDATER_HISTORY% if\n"
     "set (a full path; a relative one is not used), else in GraphicUpdater\n"
     "in the local application data folder (%LOCALAPPDATA%; on Windows XP,\n"
     "Local Settings\\Application Data in the user's profile). Deleting it\n"
     "loses only recovery and undo.\n"
     "\n"
     "Messages are in Simplified Chinese when the Windows display language is\n"
     "Chinese, else in English. Times are the computer's local time.\n",
     "用法：graphic-updater [--check] [--again] [目录] [更新档...]\n"
     "      graphic-updater [--verify | --history | --undo | --forget] [目录]\n"
     "\n"
     "把“目录”中的更新档（Ainfo.bin、A.bin、Ginfo.bin、G.bin）追加到\n"
     "“目录/BIN/puk3”中的客户端档案，然后删除更新档。\n"
     "目录默认为当前文件夹。中途被打断（强行结束、断电）的更新，下次运行时\n"
     "会补完，结果与只更新一次相同。\n"
     "\n"
     "“更新档”参数：客户端之外的更新档，可以是存有这四个文件的文件夹，或在\n"
     "根部或某一个文件夹中存有它们的 .zip 压缩包（先整体校验，再解压到临时\n"
     "文件夹；压缩包保留不动）。多个更新档依次更新，各算一次更新；文件夹中的\n"
     "更新档在更新后删除。给出更新档时，“目录”（存有 BIN/puk3 的文件夹）\n"
     "默认为本程序所在的文件夹（其中有 BIN/puk3 时），否则为当前文件夹。\n"
     "\n"
     "  --check    走查更新档，报告更新会追加什么；只以读取方式打开客户端\n"
     "             档案，不写入也不删除任何文件\n"
     "  --verify   检查客户端档案的每条记录是否都指向存在的数据；档案完好时\n"
     "             退出状态为 0\n"
     "  --history  列出“目录”的更新记录\n"
     "  --undo     撤销“目录”最近一次更新（仅当此后客户端档案没有再追加）\n"
     "  --forget   放弃“目录”中途被打断、又无法补完的更新或撤销：记为已了结，\n"
     "             客户端档案保持现状\n"
     "  --again    再次添加更新记录显示已添加到本客户端（且未撤销）的更新档；\n"
     "             不加此选项时拒绝添加这样的更新档（退出状态 4），--check\n"
     "             会给出警告\n"
     "  --sha256 文件...\n"
     "             显示各文件的 SHA-256 值，用来与发布包中的 SHA256SUMS.txt\n"
     "             对照\n"
     "  --help、/? 显示本说明\n"
     "  --version  显示版本\n"
     "--check、--verify、--history、--undo 与 --forget 只能选用一个。\n"
     "\n"
     "退出状态：0 完成；1 出错（客户端档案保持原样），或使用 --verify 时\n"
     "档案有损坏，或使用 --undo 时拒绝撤销；2 命令行有误（未知选项、同用\n"
     "上述两个选项、目录参数为空、目录不存在或不是文件夹、给 --verify、\n"
     "--history、--undo 或 --forget 指定了更新档）；3 目录中没有\n"
     "更新档；4 该更新档已添加到本客户端（见 --again）；130 被中断（更新已回滚；撤销留待下次运行补完）\n"
     "\n"
     "更新记录保存在“目录”之外：设置了 %GRAPHIC_UPDATER_HISTORY% 时在该处\n"
     "（须为完整路径，相对路径不会被采用），否则在本地应用程序数据文件夹\n"
     "（%LOCALAPPDATA%；Windows XP 上为用户文件夹中的 Local Settings\\\n"
     "Application Data）中的 GraphicUpdater。删除它只会失去补完与撤销。\n"
     "\n"
     "Windows 的显示语言为中文时以简体中文提示，否则以英文提示。时间为本机的\n"
     "当地时间。\n"},
    {TMsg::UnknownOption, "unknown option: {0}", "未知选项：{0}"},
    {TMsg::ExtraFolder, "more than one folder given: {0}",
     "给出了不止一个目录：{0}"},
    {TMsg::EmptyFolder,
     "the folder argument is empty (give . for the current folder)",
     "目录参数为空（当前文件夹请写 .）"},
    {TMsg::NoFileGiven, "--sha256 needs the files to hash",
     "--sha256 需要给出要计算的文件"},
    {TMsg::ModesExclude, "{0} and {1} exclude each other",
     "{0} 与 {1} 不能同时使用"},
    {TMsg::FolderNotFound, "folder not found: {0}", "找不到文件夹：{0}"},
    {TMsg::NotAFolder, "not a folder: {0}", "不是文件夹：{0}"},
    {TMsg::NoUpdateSet, "no update set: {0} not found",
     "没有更新档：找不到 {0}"},
    {TMsg::Interrupted, "interrupted", "已中断", "更新被中断"},
    {TMsg::InterruptedMerge,
     "interrupted: nothing was merged; the client archives are as they were "
     "and the update set stays",
     "已中断：没有合并任何内容；客户端档案保持原样，更新档保留"},
    {TMsg::CouldNotDelete, "warning: could not delete {0}",
     "警告：无法删除 {0}"},
    {TMsg::LeftoversDeleted,
     "deleted {0}: the rest of the update set merged by a run begun {1}, "
     "their content as that merge recorded it",
     "已删除 {0}：它们是于 {1} 开始的运行所合并的更新档余下的文件，内容与那次"
     "合并所记录的一致"},
    {TMsg::LeftoversWouldDelete,
     "a merge would delete {0}: the rest of the update set merged by a run "
     "begun {1}, their content as that merge recorded it",
     "更新时会删除 {0}：它们是于 {1} 开始的运行所合并的更新档余下的文件，内容"
     "与那次合并所记录的一致"},
    {TMsg::LeftoversKept,
     "{0} without the update index {1}: neither merged nor deleted, as "
     "nothing proves them the rest of the update set last merged here (its "
     "content as the merge history recorded it, the client archives where "
     "that merge left them). If they are left of a merged set, delete them; "
     "to merge a set, put all four of its files in place",
     "{0} 没有更新索引 {1}：既不合并也不删除，因为没有依据证明它们是此处上次"
     "合并的更新档余下的文件（内容与合并记录所记的一致，客户端档案仍是那次合并"
     "后的样子）。若它们是已合并更新档的残留，请自行删除；要合并更新档，请放齐"
     "它的四个文件"},
    {TMsg::Merged, "merged {0}; appended {1}", "已合并 {0}；共追加 {1}"},
    {TMsg::ListSeparator, ", ", "、"},
    {TMsg::CheckSound, "update set is sound: {0}", "更新档完好：{0}"},
    {TMsg::CheckWouldAppend, "a merge would append:", "更新将追加："},
    {TMsg::RepairCut,
     "cut {0} past the last whole record, which no reader reaches, off the "
     "end of {1}",
     "已从 {1} 末尾截去最后一条完整记录之后的 {0}（任何读取都到不了这些字节）"},
    {TMsg::RepairWouldCut,
     "a merge would first cut {0} past the last whole record, which no "
     "reader reaches, off the end of {1}",
     "更新前会先从 {1} 末尾截去最后一条完整记录之后的 {0}（任何读取都到不了这些"
     "字节）"},
    {TMsg::VerifySound, "{0}: sound", "{0}：完好"},
    {TMsg::VerifyProblems, "{0}: {1}", "{0}：{1}"},
    {TMsg::VerifyTails,
     "; {0} at the end, past the last whole record, which no reader reaches "
     "and the next merge cuts off",
     "；末尾有 {0}，在最后一条完整记录之后，任何读取都到不了，下次更新时会先"
     "截去"},
    {TMsg::VerifyMore, "... {0} more", "……另有 {0} 条"},
    {TMsg::FindingNumber,
     "{0}: record {1}: its graphic number is not its position",
     "{0}：记录 {1} 的图档编号与其位置不符"},
    {TMsg::FindingGraphicOutside,
     "{0}: record {1} points past the end of the graphic data file",
     "{0}：记录 {1} 指向图档数据文件之外"},
    {TMsg::FindingAnimationOutside,
     "{0}: record {1} points past the end of the animation data file or of "
     "the graphic index",
     "{0}：记录 {1} 指向动画数据文件或图档索引之外"},
    {TMsg::FindingTornRepairable,
     "{0}: {1} of a partial record past its {2} (its size is not a multiple "
     "of {3}), which no reader reaches; the next merge cuts them off",
     "{0}：{2}之后有 {1}不完整的记录（文件大小不是 {3}的整数倍），任何读取都"
     "到不了，下次更新时会先截去"},
    {TMsg::FindingTornDamaged,
     "{0}: {1} of a partial record after its {2} (its size is not a multiple "
     "of {3}), and the last whole record is damaged",
     "{0}：{2}之后有 {1}不完整的记录（文件大小不是 {3}的整数倍），且其前一条"
     "记录已损坏"},
    {TMsg::CannotOpenFile, "Cannot open file {0}", "无法打开文件 {0}"},
    {TMsg::ReadError, "Stream read error", "读取出错"},
    {TMsg::WriteError, "Stream write error", "写入出错"},
    {TMsg::DetailSeparator, ": ", "："},
    {TMsg::FaultNotFound, "not found", "找不到文件"},
    {TMsg::FaultAccessDenied, "access denied", "拒绝访问"},
    {TMsg::FaultReadOnly, "the file is read-only", "文件是只读的"},
    {TMsg::FaultHeld,
     "held by another program: the game, or this tool at work in another "
     "window",
     "文件正被其他程序占用：游戏，或在另一个窗口中运行的本工具"},
    {TMsg::FaultDiskFull, "the disk is full", "磁盘已满"},
    {TMsg::FaultNotRegular, "not a regular file", "不是普通文件"},
    {TMsg::FaultDevice, "an I/O error of the device (system error {0})",
     "设备读写出错（系统错误 {0}）"},
    {TMsg::FaultOther, "system error {0}", "系统错误 {0}"},
    {TMsg::UpdateSetDamaged, "the update set is damaged: {0}: {1}",
     "更新档已损坏：{0}：{1}"},
    {TMsg::UpdateSetPointsPast,
     "the update set is damaged: {0}: its record points past the end of {1}: "
     "{2}",
     "更新档已损坏：{0}：其记录指向 {1} 的末尾之外：{2}"},
    {TMsg::PlaceAnimation, "animation {0}", "动画 {0}"},
    {TMsg::PlaceAction, "action {0}", "动作 {0}"},
    {TMsg::PlaceFrame, "frame {0}", "帧 {0}"},
    {TMsg::PlaceGraphic, "graphic {0}", "图档 {0}"},
    {TMsg::PlaceSeparator, ", ", "，"},
    {TMsg::PastTheEnd,
     "reading {0} at offset {1} goes past the end of the file ({2})",
     "偏移 {1} 处的 {0}超出了文件末尾（文件共 {2}）"},
    {TMsg::CouldNotRead, "reading {0} at offset {1} failed",
     "偏移 {1} 处的 {0}无法读取"},
    {TMsg::NegativeLength, "the graphic's length is negative ({0})",
     "图档的长度为负数（{0}）"},
    {TMsg::CouldNotWrite, "writing {0} at offset {1} failed",
     "偏移 {1} 处的 {0}未能写入"},
    {TMsg::Text, "{0}", "{0}"},
    {TMsg::AddressLimit,
     "{0} has reached 4 GiB: the addresses of more data would not fit its "
     "records",
     "客户端数据文件已达 4 GiB，无法再写入地址：{0}"},
    {TMsg::DamagedIndex,
     "the size of the client index {0} is not a multiple of {1} bytes and its "
     "last "
     "whole record is damaged: the file may be damaged",
     "客户端索引文件的大小不是 {1} 字节的整数倍，且最后一条完整记录已损坏，文件"
     "可能已损坏：{0}"},
    {TMsg::NotRestored,
     "{0}; and the client archives could not be restored: {1}",
     "{0}；且无法恢复客户端文件的原状：{1}"},
    {TMsg::Internal, "internal error", "内部错误"},
    {TMsg::AlreadyOpen, "the update set was opened already: {0}",
     "更新档已经打开过：{0}"},
    {TMsg::NotOpen, "no update set is open, cannot {1}: {0}",
     "没有打开更新档，无法{1}：{0}"},
    {TMsg::NotAllOpen, "not all files could be opened, cannot {1}: {0}",
     "文件未能全部打开，无法{1}：{0}"},
    {TMsg::AlreadyMerged, "the merge is done, cannot {1} again: {0}",
     "更新已经完成，不能再{1}：{0}"},
    {TMsg::FailedBefore,
     "the last merge failed; start the program again to {1}: {0}",
     "上次更新失败，请重新启动程序后再{1}：{0}"},
    {TMsg::Closed, "the files are closed, cannot {1}: {0}",
     "文件已经关闭，无法{1}：{0}"},
    {TMsg::OpenedForCheck,
     "the files were opened to check only, cannot {1}: {0}",
     "文件只为检查而打开，无法{1}：{0}"},
    {TMsg::NotMerged,
     "the merge has not completed, the update set is not deleted: {0}",
     "更新尚未成功完成，不能删除更新档：{0}"},
    {TMsg::ActionMerge, "merge", "更新"},
    {TMsg::ActionCheck, "check", "检查"},
    {TMsg::NoHistoryFolder,
     "no folder for the merge history: the system names none, or names a "
     "relative one, which is not used (set GRAPHIC_UPDATER_HISTORY to an "
     "absolute path)",
     "没有保存更新记录的文件夹：系统没有给出，或给出的是相对路径（不会被采用）"
     "（可用环境变量 GRAPHIC_UPDATER_HISTORY 指定一个完整路径）",
     "系统没有给出保存更新记录的文件夹（可用环境变量 "
     "GRAPHIC_UPDATER_HISTORY 指定一个完整路径）"},
    {TMsg::CutMergeOutOfBounds,
     "a merge begun {0} was cut short, but the client archives are not as it "
     "could have left them: {1} is {2}, where that merge left it between {3} "
     "and {4}; nothing was changed. If the archives were changed since on "
     "purpose, run `graphic-updater --forget {7}` to give that merge up (the "
     "archives stay as they are), then merge again (the history: {5})",
     "于 {0} 开始的一次更新中途被打断，但客户端文件已不是它可能留下的样子："
     "{1} 现为 {2}，应在 {3}到 {4}之间；没有做任何改动。如果客户端文件是有意"
     "改动的，请运行 graphic-updater --forget {7} 放弃那次更新（客户端文件保持"
     "现状），再重新更新（更新记录：{5}）",
     "{6} 开始的更新曾被打断，但客户端文件此后已有改动，无法安全地补完它，所以"
     "没有做任何改动。请在客户端根目录运行 graphic-updater --forget "
     "放弃那次更新，再重新更新。"},
    {TMsg::CutMergeShrunk,
     "a merge begun {0} was cut short, but the client archives were cut or "
     "replaced since: {1} is {2}, less than the {3} it had when that merge "
     "began; nothing was changed. Put the client archives back as they were, "
     "or run `graphic-updater --forget {7}` to give that merge up (the "
     "archives stay as they are), then merge again (the history: {5})",
     "于 {0} 开始的一次更新中途被打断，但客户端文件此后被截短或替换过：{1} "
     "现为 {2}，比那次更新开始时的 {3}还少；没有做任何改动。请放回原来的客户端"
     "文件，或运行 graphic-updater --forget {7} 放弃那次更新（客户端文件保持"
     "现状），再重新更新（更新记录：{5}）",
     "{6} 开始的更新曾被打断，但客户端文件此后已有改动，无法安全地补完它，所以"
     "没有做任何改动。请在客户端根目录运行 graphic-updater --forget "
     "放弃那次更新，再重新更新。"},
    {TMsg::CutMergeOtherSet,
     "a merge of another update set, begun {0}, was cut short, and the "
     "animations it appended may be in the client archives: {1} is {2}, was "
     "{3}; nothing was changed. Put that update set back and run again to "
     "complete it, or run `graphic-updater --forget {7}` to give it up (what "
     "it appended stays in the archives) (the history: {5})",
     "于 {0} 开始的一次更新中途被打断，它用的是另一个更新档，且它追加的动画可能"
     "已在客户端文件中：{1} 由 {3}变为 {2}；没有做任何改动。请放回那个更新档再"
     "运行以补完它，或运行 graphic-updater --forget {7} 放弃它（它追加的内容"
     "留在客户端文件中）（更新记录：{5}）",
     "{6} 开始的更新曾被打断，它用的是另一个更新档，所以没有做任何改动。请放回"
     "那个更新档运行一次以补完它，或在客户端根目录运行 graphic-updater "
     "--forget 放弃那次更新。"},
    {TMsg::CutMergeOtherClient,
     "a merge begun {0} was cut short, but the client archives are not the "
     "ones it was made on (replaced or restored since); nothing was changed. "
     "Put back the client archives it was made on, or run `graphic-updater "
     "--forget {7}` to give that merge up (the archives stay as they are), "
     "then merge again (the history: {5})",
     "于 {0} 开始的一次更新中途被打断，但现在的客户端文件已不是当时的那些（此后"
     "被替换或还原过）；没有做任何改动。请放回当时的客户端文件，或运行 "
     "graphic-updater --forget {7} 放弃那次更新（客户端文件保持现状），再重新"
     "更新（更新记录：{5}）",
     "{6} 开始的更新曾被打断，但现在的客户端文件已不是当时的那些，无法安全地"
     "补完它，所以没有做任何改动。请放回原来的客户端文件，或在客户端根目录"
     "运行 graphic-updater --forget 放弃那次更新，再重新更新。"},
    {TMsg::CutMergeForeign,
     "a merge begun {0} was cut short, and something else appended to the "
     "client archives after what it had written: {1} is {2}, and only its "
     "first {4} are that merge's own; nothing was changed, since cutting "
     "that merge's bytes off would cut the others too. Nothing the game "
     "reads points at that merge's bytes: run `graphic-updater --forget {7}` "
     "to give it up (its bytes stay, unused), then merge again (the "
     "history: {5})",
     "于 {0} 开始的一次更新中途被打断，之后又有别的程序在它写入的内容后面追加"
     "了数据：{1} 现为 {2}，其中只有前 {4}是那次更新写入的；截去那次更新的"
     "内容会连带截去别的数据，所以没有做任何改动。游戏读取的记录都不指向那次"
     "更新的内容：请运行 graphic-updater --forget {7} 放弃它（它的内容留在"
     "文件中，不被使用），再重新更新（更新记录：{5}）",
     "{6} 开始的更新曾被打断，之后又有别的程序追加了数据，截去那次更新的内容会"
     "连带截去别的数据，所以没有做任何改动。请在客户端根目录运行 "
     "graphic-updater --forget 放弃那次更新，再重新更新。"},
    {TMsg::CutMergeForeignReached,
     "a merge begun {0} was cut short while it wrote the animation index, and "
     "something else appended to the client archives after what it had "
     "written: {1} is {2}, and only its first {4} are that merge's own; "
     "nothing was changed, since cutting that merge's bytes off would cut "
     "the others too. Some animations of its update set are in the client "
     "already: put back the client archives from before that merge, or keep "
     "them: delete the update set and run `graphic-updater --forget {7}` "
     "(merging the set again would add those animations twice) (the history: "
     "{5})",
     "于 {0} 开始的一次更新在写入动画索引时被打断，之后又有别的程序在它写入的"
     "内容后面追加了数据：{1} 现为 {2}，其中只有前 {4}是那次更新写入的；截去"
     "那次更新的内容会连带截去别的数据，所以没有做任何改动。那个更新档的部分"
     "动画已在客户端中：请放回那次更新之前的客户端文件；或保留现状：删除更新档"
     "并运行 graphic-updater --forget {7}（再次更新同一更新档会让这些动画重复）"
     "（更新记录：{5}）",
     "{6} 开始的更新曾在写入动画索引时被打断，之后又有别的程序追加了数据，所以"
     "没有做任何改动。请放回那次更新之前的客户端文件；或删除更新档，在客户端"
     "根目录运行 graphic-updater --forget 放弃那次更新。"},
    {TMsg::CutUndoOutOfBounds,
     "an undo begun {0} was cut short, but the client archives are not as it "
     "could have left them: {1} is {2}, where that undo left it between {3} "
     "and {4}; nothing was changed. Run `graphic-updater --forget {7}` to "
     "give that undo up (the archives stay as they are) (the history: {5})",
     "于 {0} 开始的一次撤销中途被打断，但客户端文件已不是它可能留下的样子："
     "{1} 现为 {2}，应在 {3}到 {4}之间；没有做任何改动。请运行 "
     "graphic-updater --forget {7} 放弃那次撤销（客户端文件保持现状）"
     "（更新记录：{5}）",
     "{6} 开始的撤销曾被打断，但客户端文件此后已有改动，无法安全地补完它，所以"
     "没有做任何改动。请在客户端根目录运行 graphic-updater --forget "
     "放弃那次撤销。"},
    {TMsg::CutUndoOtherClient,
     "an undo begun {0} was cut short, but the client archives are not the "
     "ones it was made on (replaced or restored since); nothing was changed. "
     "Run `graphic-updater --forget {7}` to give that undo up (the archives "
     "stay as they are) (the history: {5})",
     "于 {0} 开始的一次撤销中途被打断，但现在的客户端文件已不是当时的那些；没有"
     "做任何改动。请运行 graphic-updater --forget {7} 放弃那次撤销（客户端文件"
     "保持现状）（更新记录：{5}）",
     "{6} 开始的撤销曾被打断，但客户端文件此后已有改动，无法安全地补完它，所以"
     "没有做任何改动。请在客户端根目录运行 graphic-updater --forget "
     "放弃那次撤销。"},
    {TMsg::NothingToUndo,
     "nothing to undo: no merge into {0} is recorded that is not undone "
     "already",
     "没有可以撤销的更新：{0}"},
    {TMsg::UndoAfterCutMerge,
     "cannot undo: a merge begun {0} was cut short; put its update set back "
     "and run the tool to complete it, or run `graphic-updater --forget {7}` "
     "to give it up; then undo",
     "于 {0} 开始的一次更新中途被打断，尚未完成：请先放回它的更新档并运行本"
     "程序完成它，或运行 graphic-updater --forget {7} 放弃它，再撤销",
     "{6} 开始的更新曾被打断，尚未补完。请放回它的更新档运行一次以补完它，或"
     "运行 graphic-updater --forget 放弃它，再撤销。"},
    {TMsg::UndoMovedOn,
     "cannot undo the merge begun {0}: the client archives have changed "
     "since: {1} is {2}, the merge left it at {3}",
     "无法撤销于 {0} 开始的更新：客户端文件此后已有改动：{1} 现为 {2}，那次"
     "更新完成时为 {3}",
     "无法撤销 {6} 开始的更新：客户端文件此后已有改动。"},
    {TMsg::UndoOtherClient,
     "cannot undo the merge begun {0}: the client archives are not the ones "
     "it was made on (replaced or restored since)",
     "无法撤销于 {0} 开始的更新：现在的客户端文件已不是那次更新时的那些（此后"
     "被替换或还原过）",
     "无法撤销 {6} 开始的更新：现在的客户端文件已不是那次更新时的那些。"},
    {TMsg::HistoryUnwritable,
     "the merge history {0} records a merge or undo that was cut short, but "
     "cannot be written ({1}); nothing was changed, so that no update set is "
     "merged twice. Make the history writable (or free space on its disk), "
     "then run again",
     "更新记录 {0} 记有一次中途被打断的更新或撤销，但无法写入（{1}）；为免重复"
     "更新，没有做任何改动。请让更新记录可以写入（或腾出磁盘空间）后再运行",
     "更新记录无法写入，而其中记有一次未完成的更新或撤销；为免重复更新，没有"
     "做任何改动。请让更新记录可以写入后再运行。"},
    {TMsg::HistoryNotKept,
     "warning: the merge history could not be kept ({0}); this merge can be "
     "neither completed after a cut nor undone",
     "警告：无法保存更新记录（{0}）；这次更新被打断后无法补完，也无法撤销"},
    {TMsg::HistoryNotRead,
     "warning: the merge history could not be read ({0}); a merge would not "
     "complete what an earlier run left unfinished",
     "警告：无法读取更新记录（{0}）；更新时不会补完以前未完成的运行"},
    {TMsg::HistoryUnreadable,
     "the merge history {0} cannot be read ({1}); nothing was changed, so "
     "that no merge or undo cut short that it may record is passed over and "
     "a set merged twice. Let this user read and write the history (or move "
     "away what stands in its place), then run again",
     "无法读取更新记录 {0}（{1}）；为免漏掉其中可能记有的中途被打断的更新或"
     "撤销而重复更新，没有做任何改动。请让当前用户可以读写更新记录（或移走"
     "占用其位置的东西）后再运行",
     "更新记录无法读取；为免漏掉其中可能记有的未完成的更新而重复更新，没有做"
     "任何改动。请让当前用户可以读写更新记录后再运行。"},
    {TMsg::HistoryHeld,
     "the merge history {0} stayed held by another program for several "
     "seconds ({1}); nothing was changed, so that this merge is not made "
     "unrecorded (cut short, it could not be completed). Run again once the "
     "other run of this tool (--history, --check, --undo, --forget, or "
     "another window) has ended",
     "更新记录 {0} 被其他程序占用，几秒内没有释放（{1}）；为免这次更新没有"
     "记录（被打断后无法补完），没有做任何改动。请等本工具的另一个运行"
     "（--history、--check、--undo、--forget 或另一个窗口）结束后再运行",
     "更新记录正被另一个程序占用；为免这次更新没有记录，没有做任何改动。请"
     "关闭本程序的其他窗口后再运行。"},
    {TMsg::HistoryNoteUnwritable,
     "the merge history {0} could not record that the merge or undo cut "
     "short was finished ({1}); so that no later run takes the archives for "
     "unfinished, this merge did not go on. Free space on the history's disk "
     "(or make it writable), then run again: it goes on from here",
     "更新记录 {0} 无法记下中途被打断的更新或撤销已经补完（{1}）；为免以后的"
     "运行把客户端文件当作尚未补完，这次更新没有继续。请腾出更新记录所在磁盘"
     "的空间（或让它可以写入）后再运行，程序会从这里继续",
     "更新记录无法写入，这次更新没有继续。请腾出磁盘空间后再运行。"},
    {TMsg::HistoryWaiting,
     "the merge history {0} is held by another program (another run of this "
     "tool); waiting a few seconds for it to be let go",
     "更新记录 {0} 正被其他程序（本工具的另一个运行）占用；等待几秒钟让它"
     "释放"},
    {TMsg::RecoveredCutBack,
     "cut off {0} that a merge begun {1} and cut short had appended",
     "已截去于 {1} 开始、中途被打断的更新所追加的 {0}"},
    {TMsg::WouldCutBack,
     "a merge would first cut off {0} that a merge begun {1} and cut short "
     "had appended",
     "更新前会先截去于 {1} 开始、中途被打断的更新所追加的 {0}"},
    {TMsg::RecoveredSettled,
     "a merge begun {0} was cut short, but the client archives were put back "
     "to before it since: nothing of it was left to cut off",
     "于 {0} 开始的一次更新中途被打断，但客户端文件此后已还原到它之前的样子："
     "没有需要截去的内容"},
    {TMsg::WouldSettle,
     "a merge begun {0} was cut short, but the client archives were put back "
     "to before it since: a merge would have nothing of it to cut off",
     "于 {0} 开始的一次更新中途被打断，但客户端文件此后已还原到它之前的样子："
     "更新时没有需要截去的内容"},
    {TMsg::RecoveredUndo,
     "finished an undo begun {1} and cut short: removed {0}",
     "已补完于 {1} 开始、中途被打断的撤销：移除 {0}"},
    {TMsg::WouldFinishUndo,
     "a merge would first finish an undo begun {1} and cut short, removing {0}",
     "更新前会先补完于 {1} 开始、中途被打断的撤销，移除 {0}"},
    {TMsg::MergedBefore,
     "the update set was merged already, by a run begun {0} that was cut "
     "short before it deleted the set: deleted it, appended nothing",
     "更新档已由于 {0} 开始的运行合并过，只是删除更新档前被打断：已删除更新"
     "档，没有追加任何内容"},
    {TMsg::WouldDeleteOnly,
     "the update set was merged already, by a run begun {0} that was cut "
     "short before it deleted the set: a merge would delete it and append "
     "nothing",
     "更新档已由于 {0} 开始的运行合并过，只是删除更新档前被打断：更新时会"
     "删除更新档，不追加任何内容"},
    {TMsg::EndRecorded,
     "the update set was merged whole by a run begun {0} that was cut short "
     "before it recorded its end, and something else appended after it "
     "since (kept): recorded the merge, deleted the set, appended nothing",
     "更新档已由于 {0} 开始的运行完整合并，只是记下结果前被打断，之后又有别的"
     "程序追加了数据（已保留）：已补记那次更新、删除更新档，没有追加任何内容"},
    {TMsg::WouldRecordEnd,
     "the update set was merged whole by a run begun {0} that was cut short "
     "before it recorded its end, and something else appended after it "
     "since: a merge would record it, delete the set and append nothing",
     "更新档已由于 {0} 开始的运行完整合并，只是记下结果前被打断，之后又有别的"
     "程序追加了数据：更新时会补记那次更新、删除更新档，不追加任何内容"},
    {TMsg::HistoryOf,
     "merges into {0} (history: {1}):", "{0} 的更新记录（{1}）："},
    {TMsg::HistoryNone, "no merge into {0} is recorded (history: {1})",
     "{0} 没有更新记录（{1}）"},
    {TMsg::HistoryEntry, "{0}. {1}  {2}  added {3}{4}",
     "{0}. {1}  {2}  追加 {3}{4}"},
    {TMsg::HistorySet,
     "set {0} (Ainfo.bin {1}, A.bin {2}, Ginfo.bin {3}, G.bin {4} bytes)",
     "更新档 {0}（Ainfo.bin {1}、A.bin {2}、Ginfo.bin {3}、G.bin {4} 字节）"},
    {TMsg::HistoryUndone, "; undone {0}", "；已于 {0} 撤销"},
    {TMsg::HistoryCutMergePending,
     "the last merge, begun {0}, was cut short: the next run with its update "
     "set completes it",
     "最近一次更新（于 {0} 开始）中途被打断：放回它的更新档再运行即可补完"},
    {TMsg::HistoryCutUndoPending,
     "an undo begun {0} was cut short: the next --undo or merge finishes it",
     "于 {0} 开始的一次撤销中途被打断：下次使用 --undo 或更新时会补完"},
    {TMsg::HistoryForgotten,
     "the last merge, begun {0}, was cut short and given up",
     "最近一次更新（于 {0} 开始）中途被打断，已放弃"},
    {TMsg::Undone,
     "undid the merge begun {0}: removed {1}; the client archives are as they "
     "were before it",
     "已撤销于 {0} 开始的更新：移除 {1}；客户端档案已恢复为那次更新之前的"
     "样子"},
    {TMsg::UndoFinished,
     "finished an undo begun {0} and cut short: removed {1}; the client "
     "archives are as they were before the merge it undoes",
     "已补完于 {0} 开始、中途被打断的撤销：移除 {1}；客户端档案已恢复为被"
     "撤销的更新之前的样子"},
    {TMsg::UndoNotRecorded,
     "warning: the end of the undo could not be recorded ({0}); the next run "
     "records it",
     "警告：无法记录撤销已完成（{0}）；下次运行时会补记"},
    {TMsg::UndoInterruptedBefore,
     "interrupted: nothing was undone; the client archives are as they were",
     "已中断：没有撤销任何内容；客户端档案保持原样"},
    {TMsg::UndoInterruptedMidway,
     "interrupted: the undo is not finished; run --undo again (or merge) to "
     "finish it",
     "已中断：撤销尚未完成；再次使用 --undo（或更新）即可补完"},
    {TMsg::ForgotMerge,
     "gave up the merge begun {0} that was cut short; the client archives "
     "were not touched",
     "已放弃于 {0} 开始、中途被打断的更新；没有改动客户端档案"},
    {TMsg::ForgotUndo,
     "gave up the undo begun {0} that was cut short; the client archives "
     "were not touched",
     "已放弃于 {0} 开始、中途被打断的撤销；没有改动客户端档案"},
    {TMsg::ForgetLeavesAppended,
     "the client archives keep {0} past where it began; the next merge "
     "appends after them",
     "客户端档案在它开始的位置之后还留有 {0}；下次更新会追加在其后"},
    {TMsg::ForgetLeavesSmaller,
     "the client archives are smaller than where it began: nothing of it is "
     "left in them",
     "客户端档案比它开始时还小：其中没有它留下的内容"},
    {TMsg::ForgetLeavesAsBegun,
     "the client archives are where it began: nothing of it is left in them",
     "客户端档案与它开始时相同：其中没有它留下的内容"},
    {TMsg::NothingToForget,
     "nothing to give up: no merge or undo of {0} is recorded as cut short "
     "(history: {1})",
     "没有需要放弃的操作：{0} 没有中途被打断的更新或撤销（{1}）"},
    {TMsg::PressAKey, "\nPress any key to close this window.",
     "\n按任意键关闭此窗口。"},
    {TMsg::MergeWouldFail, "a merge would fail: {0}", "更新会失败：{0}"},
    {TMsg::ClientDamaged,
     "warning: the client archives are damaged ({0}, as --verify finds "
     "them); a merge appends after the damage and leaves it:",
     "警告：客户端档案已损坏（{0}，与 --verify 所见相同）；更新会追加在其后，"
     "不会修复它："},
    {TMsg::MergedAlready,
     "{0}: this update set was merged into this client already, on {1}; "
     "merging it again would add its animations a second time. Nothing was "
     "changed. To merge it again all the same, run with --again; to take "
     "that merge back out, run --undo",
     "{0}：这套更新档已于 {1} 添加到本客户端，再次添加会使其中的动画重复一份。"
     "未做任何改动。若确要再次添加，请加 --again 运行；要撤销那次添加，请用 "
     "--undo"},
    {TMsg::CheckMergedAlready,
     "warning: {0}: this update set was merged into this client already, on "
     "{1}: a merge would refuse it without --again",
     "警告：{0}：这套更新档已于 {1} 添加到本客户端：不加 --again 时更新会拒绝"
     "再次添加"},
    {TMsg::AskMergeAgain,
     "This update set was added to this client on {0}.\n"
     "Adding it again would add its animations a second time.\n\n"
     "Add it again?",
     "这套更新档已于 {0} 添加到本客户端。\n"
     "再次添加会使其中的动画重复一份。\n\n"
     "是否再次添加？"},
    {TMsg::IndexCutShort,
     "warning: {0} holds {1} and {2} more: a download cut short? Only the "
     "whole records are merged; download the set again to be sure",
     "警告：{0} 含 {1}，另有 {2}：下载不完整？只有完整的记录会被添加；"
     "为保险起见，请重新下载更新档"},
    {TMsg::IndexNoRecord,
     "warning: {0} holds no whole record ({1}): a download cut short? There "
     "is nothing to merge; download the set again",
     "警告：{0} 不含一条完整记录（{1}）：下载不完整？没有可添加的内容；请重新"
     "下载更新档"},
    {TMsg::AdviceMissingUpdateFile,
     "The update file {0} is missing. Put all four files of the update set "
     "(Ainfo.bin, A.bin, Ginfo.bin, G.bin) in the client's root folder, the "
     "folder of this program, then start it again.",
     "找不到更新档文件 {0}。请把更新档的四个文件（Ainfo.bin、A.bin、"
     "Ginfo.bin、G.bin）一起放在客户端根目录，即本程序所在的文件夹，再重新运行"
     "本程序。"},
    {TMsg::AdviceMissingClient,
     "The client archive {0} is missing: this program is not in the game "
     "client's root folder. Put it and the update set in the client's root "
     "folder (the one that holds the BIN folder), then start it there.",
     "找不到客户端文件 {0}：本程序不在魔力宝贝的根目录中。请把本程序和更新档"
     "放到客户端根目录（含 BIN 文件夹的那个文件夹），再从那里运行本程序。"},
    {TMsg::AdviceHeld,
     "{0} is held by another program. Close the game (and any other "
     "Graphic Updater window), then start this program again.",
     "{0} 正被其他程序占用。请先关闭游戏（以及另一个正在运行的图档更新器），"
     "再重新运行本程序。"},
    {TMsg::AdviceReadOnly,
     "{0} cannot be written: the file or its folder is read-only. "
     "Right-click this program and choose \"Run as administrator\", or move "
     "the client out of Program Files, then start it again.",
     "无法写入 {0}：文件或文件夹是只读的。请右键点击本程序，选择“以管理员身份"
     "运行”；或把客户端移出 Program Files 文件夹，再重新运行本程序。"},
    {TMsg::AdviceDiskFull,
     "The disk of {0} is full. Free at least {1} on {2} (about the size of "
     "the update set), then start this program again.",
     "{0} 所在的磁盘已满。请在 {2} 上腾出至少 {1} 的空间（约为更新档的大小），"
     "再重新运行本程序。"},
    {TMsg::AdviceDamagedSet,
     "The update set is damaged: a record of {0} points past the end of "
     "{1}. Download the update set again, extract it, then start this "
     "program again.",
     "更新档已损坏：{0} 中的记录指向 {1} 的末尾之外。请重新下载更新档，解压后"
     "再重新运行本程序。"},
    {TMsg::AdviceReadFailed,
     "{0} could not be read. If it is an update file, download the update "
     "set again; otherwise check the disk.",
     "读取 {0} 出错。若它是更新档文件，请重新下载更新档；否则请检查磁盘。"},
    {TMsg::AdviceRolledBack,
     "The update was not made and has been undone: the client's files are "
     "exactly as they were, and the update set is still in place.",
     "本次更新没有完成，已全部撤销：客户端文件与更新前完全相同，更新档仍在原处。"},
    {TMsg::AdviceNotRestored,
     "The client's files could not all be put back: start this program "
     "again, and it finishes putting them back first.",
     "客户端文件未能全部恢复：请重新运行本程序，它会先把它们恢复原样。"},
    {TMsg::AdviceZipHere,
     "This folder holds {0}: extract the four files of the update set from "
     "it into this folder, or drop the zip onto this program's icon.",
     "本文件夹中有压缩包 {0}：请把其中更新档的四个文件解压到本文件夹，或把"
     "压缩包拖到本程序的图标上。"},
    {TMsg::AdviceNotClientRoot,
     "This folder holds no BIN\\puk3 folder: this program must lie in the "
     "game client's root folder, with the update set beside it.",
     "本文件夹中没有 BIN\\puk3 文件夹：本程序须放在魔力宝贝客户端的根目录中，"
     "更新档放在它旁边。"},
    {TMsg::SetNotFound,
     "not an update set: {0} holds no Ainfo.bin at its root or in one folder",
     "不是更新档：{0} 的根部或某一个文件夹中都没有 Ainfo.bin"},
    {TMsg::SetIncomplete,
     "not a whole update set: {0} holds {1} but no {2} beside it; give all "
     "four files (Ainfo.bin, A.bin, Ginfo.bin, G.bin) together",
     "更新档不完整：{0} 中有 {1}，旁边却没有 {2}；请把四个文件（Ainfo.bin、"
     "A.bin、Ginfo.bin、G.bin）放在一起"},
    {TMsg::SetTwice,
     "{0} holds more than one update set or file of one ({1} and {2}): give "
     "each set as a zip or folder of its own",
     "{0} 中有不止一个更新档或同名文件（{1} 与 {2}）：请把每个更新档分别"
     "放在各自的压缩包或文件夹中"},
    {TMsg::SetArgumentInMode,
     "{0} takes the client folder, not an update set: {1}",
     "{0} 只接受客户端文件夹，不接受更新档：{1}"},
    {TMsg::SetsMerging, "update set {0} of {1}: {2}",
     "第 {0} 个更新档（共 {1} 个）：{2}"},
    {TMsg::SetsNotMerged, "not merged, as the set before them failed: {0}",
     "因前一个更新档失败而没有更新：{0}"},
    {TMsg::ZipNotAZip,
     "{0} is not a zip file, or it is cut short (its central directory's "
     "end is missing): download the set again",
     "{0} 不是 zip 压缩包，或者不完整（找不到中央目录的结尾）：请重新下载"
     "更新档"},
    {TMsg::ZipDirectoryDamaged,
     "{0} is damaged: its central directory is cut short or malformed: "
     "download the set again",
     "{0} 已损坏：中央目录不完整或格式有误：请重新下载更新档"},
    {TMsg::ZipSpanned,
     "{0} is one part of a zip split over several files, which this tool "
     "does not read: unpack it with an archiver, then give the folder",
     "{0} 是分卷压缩包的一部分，本工具不能读取：请先用解压软件解压，再给出"
     "解压后的文件夹"},
    {TMsg::ZipZip64,
     "{0} is a zip64 archive, which this tool does not read: unpack it with "
     "an archiver, then give the folder",
     "{0} 是 zip64 格式的压缩包，本工具不能读取：请先用解压软件解压，再给出"
     "解压后的文件夹"},
    {TMsg::ZipEncrypted,
     "{0}: entry {1} is encrypted: unpack it with its password, then give "
     "the folder",
     "{0}：其中的 {1} 已加密：请用密码解压，再给出解压后的文件夹"},
    {TMsg::ZipMethod,
     "{0}: entry {1} is compressed by method {2}, which this tool does not "
     "read (only stored and deflate): unpack it with an archiver, then give "
     "the folder",
     "{0}：其中的 {1} 使用了本工具不能读取的压缩方法 {2}（只支持存储与 "
     "deflate）：请先用解压软件解压，再给出解压后的文件夹"},
    {TMsg::ZipUnsafeName,
     "{0} is refused: entry {1} names a path outside its folder (an absolute "
     "path, a drive, a .. part, a backslash or a NUL byte); nothing was "
     "unpacked or merged",
     "已拒绝 {0}：其中的 {1} 指向压缩包以外的位置（绝对路径、盘符、“..”、"
     "反斜杠或空字符）；没有解压或更新任何内容"},
    {TMsg::ZipEntryPastEnd,
     "{0} is damaged or cut short: entry {1} reaches past the end of the "
     "file: download the set again",
     "{0} 已损坏或不完整：其中的 {1} 超出了文件末尾：请重新下载更新档"},
    {TMsg::ZipHeaderMismatch,
     "{0} is damaged: the local header of entry {1} disagrees with the "
     "central directory: download the set again",
     "{0} 已损坏：其中 {1} 的本地文件头与中央目录不符：请重新下载更新档"},
    {TMsg::ZipEntryCorrupt,
     "{0} is damaged: entry {1} cannot be unpacked (its compressed data is "
     "damaged): download the set again",
     "{0} 已损坏：其中的 {1} 无法解压（压缩数据已损坏）：请重新下载更新档"},
    {TMsg::ZipEntrySize,
     "{0} is damaged: entry {1} unpacks to {2} bytes, its directory says {3}: "
     "download the set again",
     "{0} 已损坏：其中的 {1} 解压后为 {2} 字节，目录记载为 {3} 字节：请重新"
     "下载更新档"},
    {TMsg::ZipEntryCrc,
     "{0} is damaged: entry {1} fails its CRC check: download the set again",
     "{0} 已损坏：其中的 {1} 未通过 CRC 校验：请重新下载更新档"},
    {TMsg::AdviceSetInFolder,
     "The update set lies in the sub-folder {0}: move its four files into "
     "this folder, or drop that folder onto this program's icon.",
     "更新档在子文件夹 {0} 中：请把其中的四个文件移到本文件夹，或把该文件夹"
     "拖到本程序的图标上。"},
};

// Tells whether a table has exactly one row for each id from 0 up to count, each at the index
// equal to its id. The array is taken by reference so that N, the number of rows really written,
// is deduced; passed as a pointer it would be lost. It serves any row type with an Id member, and
// relies on the enumeration counting up from 0 without gaps, with its kCount after the last real
// id. The loop in a constexpr function needs C++14 or later.
template <typename TRow, size_t N, typename TId>
constexpr bool OneRowEachInOrder(const TRow (&rows)[N], TId count) {
  // The loop alone would miss rows lacking at the end: seven correct noun rows against a count of
  // eight would pass it, and a lookup of the eighth noun would then read past the table. This test
  // also catches an enumerator added without a row, and a row added without an enumerator.
  if (N != size_t(count)) return false;
  // Finds rows that are swapped, repeated or out of place. In kNouns index 2 must hold Frames;
  // were Frames and Graphics exchanged, the count would still match, but k = 2 would find Graphics
  // and the check would fail. A repeated id fails too, since it can equal only one of its two
  // positions.
  for (size_t k = 0; k < N; ++k)
    if (rows[k].Id != TId(k)) return false;
  // Reached only with the right number of rows and each id at its own index. Together these make
  // the table complete and free of duplicates, which is what indexing by id depends on.
  return true;
}
// Stops the build when an enumerator and its row are not added, moved or removed together. Without
// it a slip would not fail at run time but show the text of a neighbouring message. It covers ids
// and positions, not the texts: a placeholder left out of one language, or a number used for
// something else, still compiles and has to be checked by hand.
static_assert(OneRowEachInOrder(kMessages, TMsg::kCount),
              "one row per message, in the order of TMsg");

// The forms of a noun that can follow a number. They are kept apart from the messages so that a
// text such as "cut off {0}" needs no variant for one and for many: the caller fills {0} with a
// phrase that already agrees with its number.
struct NounRow {
  // As in Row, there for the order check; NounFor finds the row by its position.
  TNoun Id;
  // Used for a count of exactly 1. Neither this form nor the other two carries the number or a
  // leading space, because CountOf adds both.
  const char* One;
  // Used for every other count, 0 and negative ones included: "0 bytes", "2 bytes". It is spelled
  // out in full rather than made by adding an s, so a two-word noun or an irregular plural needs
  // no special case.
  const char* Many;
  // One form for all counts, since the Chinese noun does not change with the number. The measure
  // word has to be part of it, because CountOf puts nothing but a space between the number and
  // this text.
  const char* Chinese;  // with its measure word
};

// A new noun goes in at the same place as its enumerator, ahead of kCount. These words end up in
// the middle of sentences in kMessages, so they are in lower case and without punctuation. A
// change to one of them shows in each message that takes a count of that noun, and the Chinese
// sentences are spaced to fit: they put a space before the placeholder and often none after it.
constexpr NounRow kNouns[] = {
    {TNoun::Animations, "animation", "animations", "个动画"},
    {TNoun::Actions, "action", "actions", "个动作"},
    {TNoun::Frames, "frame", "frames", "帧"},
    {TNoun::Graphics, "graphic", "graphics", "张图档"},
    {TNoun::Bytes, "byte", "bytes", "字节"},
    {TNoun::Problems, "problem", "problems", "处问题"},
    {TNoun::PartialRecords, "partial record", "partial records",
     "条不完整的记录"},
    {TNoun::WholeRecords, "whole record", "whole records", "条完整记录"},
};
// Guards the unchecked index in NounFor the way the check above guards the message lookups. An
// added noun without a row, or two rows in the wrong order, ends the build instead of giving a
// count the wrong unit.
static_assert(OneRowEachInOrder(kNouns, TNoun::kCount),
              "one row per noun, in the order of TNoun");

}  // namespace

// Reduces the platform's answer to the two languages the tables have; a user who does not read
// Chinese gets English, whatever the language. The answer is not stored here, so each call asks
// the platform again. Say, NounFor and CountOf do not call this but take the language as a
// parameter: a caller that asks once and passes the result on keeps all its output in one
// language, and can also ask for a given language regardless of the user's.
TLanguage UserLanguage() {
  return UserReadsChinese() ? TLanguage::Chinese : TLanguage::English;
}

namespace {

// The text, {0}, {1}, ... replaced by the arguments (missing ones by
// nothing).
std::string Fill(const char* p, const std::string* args, size_t count) {
  // Built in a single pass over the template. Arguments are appended to the result and not scanned
  // themselves, so a file name that contains "{1}" comes out as it is, and a finished message can
  // safely serve as an argument of another, as when Explain.cpp nests the text of a cause.
  // Replacing the placeholders one after another in the whole string would lose this.
  std::string out;
  // Needs a template that is not null and ends in a NUL. An empty one gives an empty string.
  for (; *p; ++p) {
    // The tests run from left to right and stop at the first that fails, which keeps the reads
    // inside the string. After a '{' at the very end, p[1] is the NUL and fails the digit test, so
    // p[2] is not read; after "{1" at the end, p[2] is the NUL and does not match. Just one digit
    // is recognised: "{10}" is copied as plain text, so a message can take ten arguments at most,
    // {0} to {9}. There is no escape for a literal brace, digit, brace sequence.
    if (p[0] == '{' && p[1] >= '0' && p[1] <= '9' && p[2] == '}') {
      // The digits are consecutive in the character set, so '7' - '0' is 7. The test above keeps
      // the result within 0 to 9, and the cast to size_t therefore cannot wrap.
      const size_t k = size_t(p[1] - '0');
      // A number without an argument adds nothing and its placeholder still disappears: with one
      // argument "a.bin", "{0}: {1}" becomes "a.bin: ". The test also protects the call without
      // arguments, where args may be a null pointer and must not be read. An argument that is
      // given but not named by the template is ignored, which lets one list serve wordings that
      // use different parts of it.
      if (k < count) out += args[k];
      // Skips two of the placeholder's three characters; the loop's own ++p takes the third. For
      // "{0}; " p moves from '{' to '}' here and then to ';'. Adding 3 would swallow the character
      // after the placeholder, and if the placeholder ended the text, the loop would step over the
      // NUL and read on past the string.
      p += 2;
    } else {
      // Copies one byte, not one character. With the texts in UTF-8 that keeps Chinese whole: each
      // byte of a multi-byte character is 0x80 or above and cannot be taken for a brace or a
      // digit. In an encoding such as GBK the second byte of a character can equal '{', so the
      // literals should stay UTF-8. A '{' that starts no placeholder is copied here too, and a '%'
      // has no special meaning, so %LOCALAPPDATA% in the usage text passes unchanged.
      out += *p;
    }
  }
  return out;
}

// Chooses between the command line's two wordings and leaves the Window text aside, so even a
// caller that asks for Chinese gets the detailed version here. The pointer is to a string literal,
// which lasts for the whole run and is not to be freed.
const char* TextOf(TLanguage language, TMsg message) {
  // The cast is not checked at run time. For a real enumerator the static_assert guarantees that
  // the row exists and is the right one; TMsg::kCount, or a number cast to TMsg from elsewhere,
  // would read past the table.
  const Row& row = kMessages[size_t(message)];
  // Anything but Chinese yields English, so a language added to TLanguage would show English until
  // the row has a text for it and this choice is extended.
  return language == TLanguage::Chinese ? row.Chinese : row.English;
}

}  // namespace

// For arguments written out at the call, as in Say(l, TMsg::PlaceFrame, {"3"}), which gives "frame
// 3" in English. A braced list prefers this overload to the vector one, and so builds no vector.
// The order in the braces is the numbering of the placeholders: the first is {0}.
std::string Say(TLanguage language, TMsg message,
                std::initializer_list<std::string> args) {
  // The strings of an initializer list live until the end of the caller's full expression and lie
  // next to each other in memory. Fill may therefore walk them through a plain pointer, and as it
  // copies what it uses, nothing in the result refers to them afterwards.
  return Fill(TextOf(language, message), args.begin(), args.size());
}

// The same for a list put together at run time, whose length is not known where the call is
// written. Both overloads end in the same Fill, so numbering, missing arguments and language work
// alike in the two.
std::string Say(TLanguage language, TMsg message,
                const std::vector<std::string>& args) {
  // For an empty vector data() may be null; that is harmless, as the size of 0 passed with it
  // keeps Fill from reading it.
  return Fill(TextOf(language, message), args.data(), args.size());
}

// Takes no language, since the window's texts are in Chinese whatever UserLanguage answers. It
// accepts the same argument list as Say, so one error can be told in both places without
// renumbering. UndoMovedOn shows what that asks of the caller: the command line's wordings use {0}
// to {3}, the window's uses {6}, so the list needs at least seven entries or the window's sentence
// loses its value.
std::string SayInWindow(TMsg message, const std::vector<std::string>& args) {
  // Indexed like TextOf, under the same guarantee and the same limit: the id must be a real
  // message and not kCount.
  const Row& row = kMessages[size_t(message)];
  // Tests for a null pointer, not for an empty text: a row that leaves Window out gets nullptr
  // from the member's initializer and falls back to Chinese, while a row with "" there would show
  // nothing. English is not a fallback here, so a row whose Chinese is hard to follow in the
  // window needs a text of its own in that column.
  return Fill(row.Window ? row.Window : row.Chinese, args.data(), args.size());
}

// Gives the noun without the number, for a caller that places or formats the number itself. The
// count is still needed, as it decides the English form; pass the one that will be shown, or the
// two disagree.
std::string NounFor(TLanguage language, TNoun noun, int64_t n) {
  // Safe for every noun before kCount through the static_assert on kNouns; the cast itself checks
  // nothing.
  const NounRow& row = kNouns[size_t(noun)];
  // Comes before the test of n because the Chinese form is the same for 1 and for 100.
  if (language == TLanguage::Chinese) return row.Chinese;
  // Only 1 is singular: 0 gives "bytes", and so does -1, since the sign is not treated apart.
  return n == 1 ? row.One : row.Many;
}

// Makes the counted phrase that messages take as one argument: 1 graphic, 0 graphics and, in
// Chinese, 12 张图档. Use it where a text has a placeholder without a unit after it, and a bare
// std::to_string where the text names the unit or, as with an offset, needs none. The language
// must be that of the sentence the phrase goes into, because Say does not translate its arguments.
std::string CountOf(TLanguage language, TNoun noun, int64_t n) {
  // The number is written in plain decimal digits without separators for thousands, so 1048576
  // reads "1048576 bytes" in either run of digits and is not rounded to a larger unit. The space
  // is put in for both languages, and the Chinese forms in kNouns rely on it. A negative count
  // keeps its minus sign.
  return std::to_string(n) + " " + NounFor(language, noun, n);
}
