// The helpful lines of messages.h, for the program's own messages that name no folder or file:
// a picture that cannot be loaded, and the run-time error 100 of a file that ends too early.
#include "host/messages.h"

#include <cctype>
#include <filesystem>

#include "host/file_log.h"
#include "pc/dos.h"

namespace host {

// Picks at most one line of advice by scanning the final text screen from the top; the first line
// that matches either known message decides, and no match gives an empty string. A failed picture
// load takes the file's name from the screen text itself, while run-time error 100 takes it from
// the file log. FolderOf turns either path into a folder to show, and EqualNoCase tells whether
// the short file is the program's settings file.
static bool EqualNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; i++)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && !b[i];
}

static std::string FolderOf(const std::string& hostPath) {
  std::error_code error;
  // The error_code overload reports failure by an empty path instead of throwing, and the next
  // line then shows "." for it.
  std::filesystem::path p = std::filesystem::absolute(hostPath, error).parent_path();
  return p.empty() ? std::string(".") : p.string();
}

std::string HelpfulLine(const ProgramInfo& program, const std::vector<std::string>& screen,
                        const FileLog& files) {
  const std::string prefix = std::string(program.Name) + ": ";
  for (const std::string& line : screen) {
    // The opening quote is part of the search text, so the name starts right after the match; a
    // program without such a message skips this test.
    const std::string cantLoad = program.CantLoad ? std::string(program.CantLoad) + " \"" : "";
    size_t at = cantLoad.empty() ? std::string::npos : line.find(cantLoad);
    if (at != std::string::npos) {
      std::string name = line.substr(at + cantLoad.size());
      // Cuts at the closing quote. With no closing quote find gives npos, and the whole rest of
      // the line is kept as the name.
      name = name.substr(0, name.find('"'));
      std::string holds =
          program.FolderHolds ? std::string(", where ") + program.FolderHolds + " are," : "";
      return prefix + name + " was looked for in " + FolderOf(pc::DosReadPath(name)) +
             "; start the program in its game folder" + holds +
             " or name that folder with --gamedir DIR";
    }
    // Searching backwards from position 0 can match only at the start of the line.
    if (line.rfind("Run-time error 100 at ", 0) == 0 && !files.ShortName().empty()) {
      const std::string& name = files.ShortName();
      std::string said = prefix + "run-time error 100: " + name + " in " +
                         FolderOf(files.ShortPath()) + " ends before all of it was read";
      if (program.SettingsFile && EqualNoCase(name, program.SettingsFile))
        return said + "; deleting " + program.SettingsFile + " brings the default settings back";
      return said + "; it is damaged or cut short: put back a good copy of it";
    }
  }
  return "";
}

}  // namespace host
