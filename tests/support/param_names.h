// Names of parameterised tests: short, stable and readable, made from what PrintTo shows of
// the parameter (give each parameter type a PrintTo that says what the case is).
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace zu {

// The letters and digits of shown, each other run of characters one '_' between them, at
// most kParamNameMax characters; "empty" when nothing is left.
std::string ParamNameOf(const std::string& shown);
const size_t kParamNameMax = 48;

// A text whose punctuation tells cases apart ("C:\\" from "\\", " " from ""): its letters and
// digits as they are, every other character as x and its two hex digits, '_' between.
std::string SpelledName(const std::string& text);

// The name generator for INSTANTIATE_TEST_SUITE_P: the parameter as PrintTo shows it.
struct PrintedName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return ParamNameOf(::testing::PrintToString(info.param));
    }
};

// For tables whose cases may print alike (key scripts): the case's number first.
struct NumberedPrintedName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return std::to_string(info.index) + "_" + ParamNameOf(::testing::PrintToString(info.param));
    }
};

}  // namespace zu
