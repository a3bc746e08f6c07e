#pragma once
// Every test of this executable runs with its own user folders, made before the first
// test asks for them, so that settings, markers and reports never touch the real ones.
#include <filesystem>

namespace vesk::app::testing {

// The private home of this test run (a fresh folder under the build folder).
const std::filesystem::path& TestHome();

}  // namespace vesk::app::testing
