#pragma once
// A stable text picture of a terminal's visible screen, compared against reviewed files so that any
// change to what a program's output looks like (text, wrapping, cursor, colours) shows up as a diff.
//
//   size 80x24
//   cursor row=1 col=14 visible
//   title "vim"
//   screen alt
//   modes app-cursor bracketed-paste               (those that differ from a fresh terminal)
//   rows
//    0 |first line
//    1+|a row that soft-wraps onto the next one            ('+' = wrapped)
//   attrs
//   r3 c0-4 fg=i1 bold
//   r5 c9 bg=#102030 ul=curly
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace vt {
class Terminal;
}

namespace vt::test {

std::string screenDump(const Terminal& term);

// True when QUORTERM_BLESS=1: reviewed dumps are rewritten instead of compared.
bool blessing();

// Compares a dump with the reviewed file. Leading '#' lines of the file are notes for readers and
// are not compared (blessing keeps them). Blessing writes the file and says so on stdout.
testing::AssertionResult matchesReviewedDump(const std::string& actual, const std::filesystem::path& file);

// A line diff of two dumps, '-' for expected and '+' for actual, with a little context.
std::string dumpDiff(const std::string& expected, const std::string& actual);

} // namespace vt::test
