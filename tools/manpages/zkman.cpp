// zkman: one manual page as installed, from its source in packaging/man. The version goes in
// where the page says @ZK_VERSION@ (that exact word only: the pages' tables keep their '@'
// separators), and the sections made from the settings table go in at their marks:
//   .\" zkman: synopsis | options   the program's usage and options (zkgame(6), zkedit(6))
//   .\" zkman: settings | example   host.cfg's keys and a file of them (zk-host.cfg(5))
//   zkman VERSION SOURCE OUTPUT [PROGRAM]
// With --docs it rewrites, in the Markdown files named, what stands between a mark and
// <!-- zkman: end -->, so that the README and docs/ show the table instead of a copy of it:
//   <!-- zkman: options -->          the README's table of the host's options
//   <!-- zkman: usage PROGRAM -->    the program's usage line, as a block of code
//   zkman --docs FILE...             (make docs)
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_settings.h"
#include "host/settings_table.h"

namespace {

using host::HostOption;
using host::SettingKey;

// A piece of plain text as roff: hyphens, backslashes and the few signs the texts use
// escaped, *bold*, _italics_, a word that starts with -- an option, in bold, and each sentence
// of a paragraph on a line of its own.
std::string Roff(const std::string& text, bool sentences = true) {
  std::string out;
  bool bold = false, italic = false;
  auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    char before = i > 0 ? text[i - 1] : ' ', after = i + 1 < text.size() ? text[i + 1] : ' ';
    if ((c == '*' || c == '_') && !isWordChar(before) && !(bold || italic) && after != ' ') {
      (c == '*' ? bold : italic) = true;
      out += c == '*' ? "\\fB" : "\\fI";
    } else if ((c == '*' && bold) || (c == '_' && italic && !isWordChar(after))) {
      bold = italic = false;
      out += "\\fR";
    } else if (c == '-' && after == '-' && !isWordChar(before) && !bold && !italic) {
      size_t end = i;
      while (end < text.size() && (text[end] == '-' || isWordChar(text[end]))) end++;
      out += "\\fB";
      for (size_t j = i; j < end; j++) out += text[j] == '-' ? "\\-" : std::string(1, text[j]);
      out += "\\fR";
      i = end - 1;
    } else if (c == '-') {
      out += "\\-";
    } else if (c == '\\') {
      out += "\\e";
    } else if (text.compare(i, 2, "\xC3\x97") == 0) {  // the multiplication sign
      out += "\\(mu";
      i++;
    } else if (text.compare(i, 3, "\xE2\x80\x93") == 0) {  // an en dash
      out += "\\(en";
      i += 2;
    } else {
      out += c;
    }
  }
  // A sentence to a line, as roff wants it to end a sentence.
  for (size_t at = 0; sentences && (at = out.find(". ", at)) != std::string::npos;)
    if (size_t next = out.compare(at + 2, 2, "\\f") == 0 ? at + 5 : at + 2;
        next < out.size() && std::isupper(static_cast<unsigned char>(out[next])))
      out.replace(at + 1, 1, "\n");
    else
      at++;
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// The option as a tagged paragraph's tag, or in the synopsis with unbreakable spaces.
std::string Tag(const HostOption& option, bool synopsis) {
  auto name = [](const char* n) {
    std::string out = "\\fB";
    for (; *n; n++) out += *n == '-' ? std::string("\\-") : std::string(1, *n);
    return out + "\\fR";
  };
  std::string space = synopsis ? "\\ " : " ";
  std::string tag = option.Alias ? name(option.Alias) + "," + space + name(option.Name)
                                 : name(option.Name);
  if (synopsis && option.Alias) tag = name(option.Alias) + space + "|" + space + name(option.Name);
  if (!option.Value) return tag;
  const SettingKey* key = option.Key ? host::FindSettingKey(option.Key) : nullptr;
  if (synopsis && key && key->Type == host::ValueType::Choice) {
    std::string choices = key->Choices, out;
    for (size_t at = 0; at <= choices.size();) {
      size_t bar = choices.find('|', at);
      if (bar == std::string::npos) bar = choices.size();
      out += (out.empty() ? "" : "|") + ("\\fB" + Roff(choices.substr(at, bar - at)) + "\\fR");
      at = bar + 1;
    }
    return tag + space + out;
  }
  return tag + space + "\\fI" + Roff(option.Value) + "\\fR";
}

// The options `info` offers, as its usage line groups them.
std::string Synopsis(const host::ProgramInfo& info) {
  std::string out = std::string(".ad l\n.B ") + info.Name + "\n";
  for (const auto& item : host::UsageItems(info)) {
    std::string shown;
    for (const HostOption* option : item)
      shown += (shown.empty() ? "" : "\\ |\\ ") + Tag(*option, true);
    out += "[" + shown + "]\n";
  }
  return out + ".ad\n";
}

std::string Options(const host::ProgramInfo& info) {
  std::string out;
  for (const HostOption& option : host::HostOptions()) {
    if (!host::Offers(info, option)) continue;
    out += ".TP\n" + Tag(option, false) + "\n" + Roff(option.Manual) + "\n";
  }
  return out;
}

std::string Settings() {
  std::string out;
  for (const SettingKey& key : host::SettingKeys()) {
    std::string values = host::ValueWords(key), byDefault = host::DefaultValue(key);
    if (key.Type == host::ValueType::Choice) {  // each word in bold
      values = "*";
      for (const char* c = key.Choices; *c; c++)
        values += *c == '|' ? std::string("*, *") : std::string(1, *c);
      values += "*";
    }
    out += ".TP\n.B " + Roff(key.Name) + "\n" + Roff(key.Manual) + "\n.br\n" +
           Roff("Values: " + values + (byDefault.empty() ? "" : "; the default: *" + byDefault + "*") +
                (key.Remembered ? ". The window remembers what the player changes."
                                : ". Changed only by editing the file.")) +
           "\n";
  }
  return out;
}

std::string Example() {
  host::HostSettings s;
  s.Width = 960, s.Height = 720, s.X = 100, s.Y = 80, s.Display = 1;
  std::string out = ".PP\n.RS 4\n.nf\n.ft CR\n";
  std::istringstream lines(host::FormatHostSettings(s));
  for (std::string line; std::getline(lines, line);) out += Roff(line, false) + "\n";
  return out + ".ft R\n.fi\n.RE\n";
}

// The programs' options as the programs offer them: an option of one program only is
// offered by the ProgramInfo field its row's OnlyWith names, given here as the program
// gives it (the game plays a level file alone: LevelFile; the editor keeps and opens one:
// OpenLevelKeys). settings_table_test compares each page with the program's own --help, so a
// field missing here fails there.
host::ProgramInfo InfoOf(const char* name, const char* version) {
  host::ProgramInfo info{.Name = name, .Version = version, .Close = host::CloseAction::Quit};
  if (info.Name == std::string("zkgame")) info.LevelFile = "zklevel.1";
  if (info.Name == std::string("zkedit")) info.OpenLevelKeys = "";  // keeps and opens a level
  return info;
}

// ---- the Markdown blocks ----

std::string Code(const std::string& text) { return "`" + text + "`"; }

// One row an option, or alternatives that set the same key (--fullscreen, --windowed): the
// names and value, the help line (with the one program that offers it, where only one does)
// and the host.cfg key it sets for the run.
std::string OptionsTable() {
  const host::ProgramInfo programs[] = {InfoOf("zkgame", ""), InfoOf("zkedit", "")};
  struct Row {
    const HostOption* First;
    std::string Names, Help;
  };
  std::vector<Row> rows;
  for (const HostOption& option : host::HostOptions()) {
    std::string names = Code(std::string(option.Name) + (option.Value ? " " : "") +
                             (option.Value ? option.Value : ""));
    if (option.Alias) names = Code(option.Alias) + ", " + names;
    std::vector<std::string> offering;
    for (const host::ProgramInfo& info : programs)
      if (host::Offers(info, option)) offering.push_back(info.Name);
    std::string help = option.Help;
    if (offering.size() == 1) help = offering[0] + " only: " + help;
    const HostOption* last = rows.empty() ? nullptr : rows.back().First;
    if (last && option.Group && option.Group == last->Group && option.Key && last->Key &&
        std::string(option.Key) == last->Key) {
      rows.back().Names += ", " + names;
      rows.back().Help += "; " + help;
    } else {
      rows.push_back({&option, names, help});
    }
  }
  std::string out =
      "| option | what `--help` says of it | host.cfg key it sets for the run |\n|---|---|---|\n";
  for (Row& row : rows) {
    for (size_t at = 0; (at = row.Help.find('|', at)) != std::string::npos; at += 2)
      row.Help.insert(at, "\\");
    out += "| " + row.Names + " | " + row.Help + " | " +
           (row.First->Key ? Code(row.First->Key) + " |" : "|") + "\n";
  }
  return out;
}

// The usage line as --help shows it, its bracketed items broken into lines of at most 72
// columns under the program's name, indented as a block of code.
std::string UsageBlock(const char* program) {
  std::string usage = host::UsageText(InfoOf(program, ""));
  usage = usage.substr(usage.find(program) + std::strlen(program));
  const std::string under(std::strlen(program) + 1, ' ');
  std::string out, line = program;
  for (size_t at = 0; (at = usage.find('[', at)) != std::string::npos;) {
    size_t end = usage.find(']', at) + 1;
    std::string item = usage.substr(at, end - at);
    at = end;
    if (line.size() + 1 + item.size() > 72 && line != program) {
      out += "    " + line + "\n";
      line = under + item;
    } else {
      line += " " + item;
    }
  }
  return "\n" + out + "    " + line + "\n\n";
}

// `text` with every marked block made again; empty, with `why` set, for a mark without end.
std::string Rewritten(const std::string& text, std::string& why) {
  const std::string mark = "<!-- zkman: ", end = "<!-- zkman: end -->";
  std::string out;
  size_t from = 0;
  for (size_t at = from; (at = text.find(mark, at)) != std::string::npos;) {
    if (at > 0 && text[at - 1] != '\n') {  // a mark is a line of its own
      at++;
      continue;
    }
    size_t close = text.find("-->", at), stop = text.find(end, at);
    if (close == std::string::npos || stop == std::string::npos) {
      why = "a mark without " + end;
      return "";
    }
    std::string what = text.substr(at + mark.size(), close - at - mark.size());
    while (!what.empty() && what.back() == ' ') what.pop_back();
    std::string block;
    if (what == "options")
      block = "\n" + OptionsTable() + "\n";
    else if (what.rfind("usage ", 0) == 0)
      block = UsageBlock(what.substr(6).c_str());
    else {
      why = "an unknown mark \"" + what + "\"";
      return "";
    }
    out += text.substr(from, close + 3 - from) + "\n" + block + end;
    at = from = stop + end.size();
  }
  return out + text.substr(from);
}

int Docs(int count, char** files) {
  for (int i = 0; i < count; i++) {
    std::ifstream in(files[i], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "zkman: cannot read %s\n", files[i]);
      return 1;
    }
    std::string why, out = Rewritten(text.str(), why);
    if (!why.empty()) {
      std::fprintf(stderr, "zkman: %s: %s\n", files[i], why.c_str());
      return 1;
    }
    if (out == text.str()) continue;
    std::ofstream file(files[i], std::ios::binary | std::ios::trunc);
    file << out;
    if (!file.flush()) {
      std::fprintf(stderr, "zkman: cannot write %s\n", files[i]);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && argv[1] == std::string("--docs")) return Docs(argc - 2, argv + 2);
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: zkman VERSION SOURCE OUTPUT [PROGRAM]\n"
                         "       zkman --docs FILE...\n");
    return 2;
  }
  const std::string version = argv[1];
  host::ProgramInfo info = InfoOf(argc == 5 ? argv[4] : "", argv[1]);

  std::ifstream in(argv[2]);
  if (!in) {
    std::fprintf(stderr, "zkman: cannot read %s\n", argv[2]);
    return 1;
  }
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line == ".\\\" zkman: synopsis") {
      out += Synopsis(info);
    } else if (line == ".\\\" zkman: options") {
      out += Options(info);
    } else if (line == ".\\\" zkman: settings") {
      out += Settings();
    } else if (line == ".\\\" zkman: example") {
      out += Example();
    } else {
      for (size_t at; (at = line.find("@ZK_VERSION@")) != std::string::npos;)
        line.replace(at, 12, version);
      out += line + "\n";
    }
  }
  std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
  file << out;
  if (!file.flush()) {
    std::fprintf(stderr, "zkman: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
