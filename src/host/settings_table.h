// Every host option and every host.cfg key, each declared once: its name, its value and range,
// its help line and manual paragraph, and whether the window remembers it. The command line,
// host.cfg's reader and writer, --help and the manual pages' sections are all made from these
// two tables, so a new setting is one row in one of them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/host_settings.h"

namespace host {

struct HostArgs;

// How a key's value is read from its field of a HostSettings, as the file writes it (empty:
// none), and set into it from a value CheckValue took. A row makes it with Bind<&HostSettings::
// Field>() (settings_table.cpp), for a field of a type the table knows.
struct SettingField {
  std::string (*Get)(const HostSettings&) = nullptr;
  void (*Set)(HostSettings&, std::string_view) = nullptr;
};

enum class ValueType {
  Number,  // a whole number from Low to High
  Flag,    // yes or no (true/false, on/off and 1/0 read too)
  Choice,  // one of the words of Choices
};

// A host.cfg key. The default is what a HostSettings holds before anything is read (the
// struct's member initialisers are the one place for it); none means the window chooses.
struct SettingKey {
  const char* Name;  // as written in the file: "width"
  ValueType Type;
  int Low = 0, High = 0;          // a Number's range
  const char* Choices = nullptr;  // a Choice's words, '|' between them: "sharp|integer|nearest"
  bool Remembered = false;        // the window writes back what the player changed in it
  const char* Manual = nullptr;   // the manual's paragraph (plain text, see the .cpp's head)
  SettingField Field;             // the HostSettings member it is
  std::string Get(const HostSettings& s) const { return Field.Get(s); }
  void Set(HostSettings& s, std::string_view value) const { Field.Set(s, value); }
};

// What an option without a key does with its value (null when it takes none): sets `args`, or
// returns why it cannot.
using ApplyOption = std::string (*)(HostArgs& args, const std::string& option,
                                    const std::string* value);

// A command-line option. An option with a Key sets that host.cfg setting for this run only:
// to its value, or to Fixed where it takes none (--fullscreen is fullscreen = yes).
struct HostOption {
  const char* Name;               // "--size"
  const char* Value = nullptr;    // what the value is called in the usage line: "WxH"; null: none
  const char* Key = nullptr;      // the host.cfg key it sets for the run
  const char* Fixed = nullptr;    // the value it gives Key when it takes none
  const char* Needs = nullptr;    // for "--x needs ...": what the value must be
  int Group = 0;                  // options of one non-zero group are alternatives: [--a | --b]
  // Offered only by the programs that give this field of ProgramInfo (--level: LevelFile).
  const char* ProgramInfo::*OnlyWith = nullptr;
  const char* Help = nullptr;     // --help's line
  const char* Manual = nullptr;   // the manual's paragraph (plain text, see the .cpp's head)
  ApplyOption Apply = nullptr;    // for an option without a Key
  const char* Alias = nullptr;    // another name for it: "-h"
};

std::span<const SettingKey> SettingKeys();
std::span<const HostOption> HostOptions();
const SettingKey* FindSettingKey(std::string_view name);
const HostOption* FindHostOption(std::string_view name);  // by its name or alias
bool Offers(const ProgramInfo& info, const HostOption& option);

// Empty when `value` is one the key takes, else why not: "is not a number", "is out of range
// (1 to 64)", "is not sharp, integer or nearest".
std::string CheckValue(const SettingKey& key, std::string_view value);
// What a key's values are, for messages and the manual: "a number from 1 to 64", "yes or no",
// "sharp, integer or nearest".
std::string ValueWords(const SettingKey& key);
// The default as the file writes it; empty when the window chooses.
std::string DefaultValue(const SettingKey& key);

// The options `info` offers as the usage line shows them: each item one option, or the
// alternatives of a group, in the table's order.
std::vector<std::vector<const HostOption*>> UsageItems(const ProgramInfo& info);
// --help's usage line and option lines, made for `info`'s options, within 80 columns once
// WrapText has broken them.
std::string UsageText(const ProgramInfo& info);
std::string OptionsHelp(const ProgramInfo& info);
// The names of the remembered keys, "width, height, x, y, display, fullscreen and maximised".
std::string RememberedKeyNames();

}  // namespace host
