// The update sets a run's arguments name, and the error of an argument
// that names nothing to work on (see SetArguments.h).
#pragma once

#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "updater/messages/Messages.h"

struct SetSource {
  enum class TKind { Folder, Zip };
  TKind Kind = TKind::Folder;
  std::string Path;  // as given
};

struct SetArguments {
  std::string Client = ".";
  bool ClientGiven = false;  // named by an argument
  std::vector<SetSource> Sets;
  // Folders given beside a client folder that hold none of the set's
  // files (as a set merged already leaves its folder), in order.
  std::vector<std::string> EmptySets;
};

// An argument that names nothing to work on (EmptyFolder, FolderNotFound,
// NotAFolder for a file that is no .zip nor a set's file, ArchiveNotRead
// for a .rar or .7z, ExtraFolder for a second client folder,
// NeitherClientNorSet for a folder of neither beside sets): a mistake on
// the command line, said before anything is opened.
class ESetArgument : public Exception {
 public:
  ESetArgument(TMsg message, std::string argument)
      : Exception("bad argument"), Id(message), Argument(std::move(argument)) {}
  TMsg Id;
  std::string Argument;
};

// What lies beside the client archives when no update set is found there
// (see SetsNearby.h): the name of a zip that holds one (the first, by
// name), of a folder that holds a set's files, and whether the folder is a
// client's root at all. Empty names: none.
struct SetsNearby {
  std::string Zip, Folder;
  bool ClientRoot = true;
};
