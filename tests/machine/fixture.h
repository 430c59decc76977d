// The machine services tests name the shared fixture pieces (a fresh machine and heap per
// test, a temporary working folder, the key host, the text-screen reader) as their own.
#pragma once

#include "../support/machine_fixture.h"

namespace machine_test {
using namespace machinetest;
}  // namespace machine_test
