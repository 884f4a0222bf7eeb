// Every test starts from the show's state at the program's start, whether it has a process
// of its own or runs after others in one (the whole program, shuffled or not).
#include <gtest/gtest.h>

#include <memory>

#include "show/show_state.h"

namespace {

class ShowStateReset : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { reset_show_state(); }
};

// The listeners take ownership of what they are given.
const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<ShowStateReset>().release());
    return true;
}();

}  // namespace
