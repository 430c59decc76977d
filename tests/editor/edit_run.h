// Runs the built zkedit headless in a scratch folder holding the shared fixture pictures, and
// builds the script pieces the editor tests share (its forms, taps, joined pieces). The
// folder, the dumps, the fixture font's text and the level files are those of program_run.h.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "../support/program_run.h"

namespace edittest {

// The tests name the shared pieces as their own.
using namespace runtest;

// A level whose list, from head to tail, is `list`: the editor saves it reversed.
Level SavedList(const std::vector<Enemy>& list);

class EditFolder : public runtest::ScratchFolder {
 public:
  EditFolder();  // a fresh scratch folder holding every fixture picture
  // The folder's file names, sorted (the fixtures and the script's own files left out).
  std::vector<std::string> WrittenFiles() const;
  // Runs zkedit headless on the script lines; returns its exit status. shellPrefix runs in
  // the same shell just before it (to set limits, say).
  int Run(const std::vector<std::string>& script, const std::string& shellPrefix = "");
};

using Lines = std::vector<std::string>;

// Test names from a case table's own names.
struct CaseNameOf {
  template <class Info>
  std::string operator()(const Info& info) const { return info.param.Name; }
};
inline constexpr CaseNameOf CaseName{};

// Script lines that answer the save form with a number (F6, the number, Enter).
std::vector<std::string> SaveAs(const std::string& number);
std::vector<std::string> OpenNumber(const std::string& number);
// Joins script pieces.
std::vector<std::string> Script(std::initializer_list<std::vector<std::string>> pieces);
// One `tap` line per key name.
std::vector<std::string> Taps(std::initializer_list<const char*> keys);

// Three enemies: the head c2 at (2, 0), then c1 at (1, 0), then the first enemy at (0, 0);
// the head is selected.
inline const Lines ThreeEnemies = Taps({"Insert", "Right", "Insert", "Right"});

}  // namespace edittest
