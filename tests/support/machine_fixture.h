// The GoogleTest fixture of the machine services and game core tests: a fresh machine and
// heap per test, no picture loaded, no host, and a temporary working folder for fixture files.
#pragma once

#include <gtest/gtest.h>

#include "fresh_machine.h"
#include "scratch_folder.h"

namespace machinetest {

class MachineTest : public ::testing::Test {
 protected:
  // The working folder's name starts with folderPrefix, so a folder left behind shows whose.
  explicit MachineTest(const char* folderPrefix = "zk_machine")
      : folder_(folderPrefix, testsupport::ScratchFolder::Enter::Yes) {}
  void SetUp() override {
    FreshMachine();
    ForgetImages();
  }
  void TearDown() override {
    pc::AttachHost(nullptr);
    EXPECT_TRUE(folder_.Leave());
    ResetHeap();
    ForgetImages();
  }
  void Attach(KeyHost& host) { pc::AttachHost(&host); }

 private:
  testsupport::ScratchFolder folder_;
};

}  // namespace machinetest
