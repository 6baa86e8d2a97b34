#include "updater/UpdateErrors.h"

namespace {

const char* ActionText(TUpdateAction action) {
  switch (action) {
    case TUpdateAction::Merge:
      return "更新";
    case TUpdateAction::Check:
      return "检查";
    case TUpdateAction::None:
      break;
  }
  return "";
}

// The window's text of an error.
std::string ChineseText(TUpdateErrorId id, const std::vector<std::string>& a,
                        TUpdateAction action) {
  auto arg = [&a](size_t k) { return k < a.size() ? a[k] : std::string(); };
  const std::string act = ActionText(action);
  switch (id) {
    case TUpdateErrorId::Text:
      return arg(0);
    case TUpdateErrorId::Interrupted:
      return "更新被中断";
    case TUpdateErrorId::AddressLimit:
      return "客户端数据文件已达 4 GiB，无法再写入地址：" + arg(0);
    case TUpdateErrorId::DamagedIndex:
      return "客户端索引文件的大小不是 " + arg(1) +
             " 字节的整数倍，且最后一条完整记录已损坏，文件可能已损坏：" +
             arg(0);
    case TUpdateErrorId::NotRestored: {
      std::string archives;
      for (size_t k = 1; k < a.size(); ++k)
        archives += (k > 1 ? "、" : "") + a[k];
      return arg(0) + "；且无法恢复客户端文件的原状：" + archives;
    }
    case TUpdateErrorId::Internal:
      return "内部错误";
    case TUpdateErrorId::AlreadyOpen:
      return "更新档已经打开过：" + arg(0);
    case TUpdateErrorId::NotOpen:
      return "没有打开更新档，无法" + act + "：" + arg(0);
    case TUpdateErrorId::NotAllOpen:
      return "文件未能全部打开，无法" + act + "：" + arg(0);
    case TUpdateErrorId::AlreadyMerged:
      return "更新已经完成，不能再" + act + "：" + arg(0);
    case TUpdateErrorId::FailedBefore:
      return "上次更新失败，请重新启动程序后再" + act + "：" + arg(0);
    case TUpdateErrorId::Closed:
      return "文件已经关闭，无法" + act + "：" + arg(0);
    case TUpdateErrorId::OpenedForCheck:
      return "文件只为检查而打开，无法" + act + "：" + arg(0);
    case TUpdateErrorId::NotMerged:
      return "更新尚未成功完成，不能删除更新档：" + arg(0);
    case TUpdateErrorId::NoHistoryFolder:
      return "系统没有给出保存更新记录的文件夹（可用环境变量 "
             "GRAPHIC_UPDATER_HISTORY 指定一个完整路径）";
    // The refusals of the history: short, in the user's time, each with
    // what to do (the command line tells the details).
    case TUpdateErrorId::CutMergeOutOfBounds:
    case TUpdateErrorId::CutMergeShrunk:
      return arg(6) +
             " 开始的更新曾被打断，但客户端文件此后已有改动，无法安全地"
             "补完它，所以没有做任何改动。请在客户端根目录运行 "
             "graphic-updater --forget 放弃那次更新，再重新更新。";
    case TUpdateErrorId::CutMergeOtherClient:
      return arg(6) +
             " 开始的更新曾被打断，但现在的客户端文件已不是当时的那些，"
             "无法安全地补完它，所以没有做任何改动。请放回原来的客户端"
             "文件，或在客户端根目录运行 graphic-updater --forget "
             "放弃那次更新，再重新更新。";
    case TUpdateErrorId::CutMergeOtherSet:
      return arg(6) +
             " 开始的更新曾被打断，它用的是另一个更新档，所以没有做任何"
             "改动。请放回那个更新档运行一次以补完它，或在客户端根目录"
             "运行 graphic-updater --forget 放弃那次更新。";
    case TUpdateErrorId::CutUndoOutOfBounds:
    case TUpdateErrorId::CutUndoOtherClient:
      return arg(6) +
             " 开始的撤销曾被打断，但客户端文件此后已有改动，无法安全地"
             "补完它，所以没有做任何改动。请在客户端根目录运行 "
             "graphic-updater --forget 放弃那次撤销。";
    case TUpdateErrorId::NothingToUndo:
      return "没有可以撤销的更新：" + arg(0);
    case TUpdateErrorId::UndoAfterCutMerge:
      return arg(6) +
             " 开始的更新曾被打断，尚未补完。请放回它的更新档运行一次以"
             "补完它，或运行 graphic-updater --forget 放弃它，再撤销。";
    case TUpdateErrorId::UndoMovedOn:
      return "无法撤销 " + arg(6) + " 开始的更新：客户端文件此后已有改动。";
    case TUpdateErrorId::UndoOtherClient:
      return "无法撤销 " + arg(6) +
             " 开始的更新：现在的客户端文件已不是那次更新时的那些。";
    case TUpdateErrorId::HistoryUnwritable:
      return "更新记录无法写入，而其中记有一次未完成的更新或撤销；为免"
             "重复更新，没有做任何改动。请让更新记录可以写入后再运行。";
  }
  return arg(0);
}

}  // namespace

EUpdateError::EUpdateError(TUpdateErrorId id, std::vector<std::string> args,
                           TUpdateAction action, std::exception_ptr cause)
    : Exception(ChineseText(id, args, action)),
      Id(id),
      Args(std::move(args)),
      Action(action),
      Cause(std::move(cause)) {}
