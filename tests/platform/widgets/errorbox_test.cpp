// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The default error box: its text rule, its title, and the handlers' edge.
#include "platform/widgets/errorbox.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/modal.h"

namespace {

TEST(ErrorBox, FullStopRuleAndTitle) {
  // A full stop is added only after an ASCII letter or digit in these cases: a bracket, a space,
  // an existing stop, an empty text and ü are left as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "abc."}, {"5", "5."}, {"abc.", "abc."}, {"x)", "x)"},
      {"x ", "x "},    {"", ""},    {"ü", "ü."}};
  for (const auto& [message, shown] : cases) {
    EXPECT_EQ(tumblestat::ErrorBoxText(QString::fromUtf8(message)), QString::fromUtf8(shown));
  }
  EXPECT_EQ(tumblestat::TitleFromFileName("/usr/bin/tumblestat"), "Tumblestat");
  // The folder and everything from the first dot go, then only the first letter stays a capital:
  // ABC.DEF.EXE gives Abc.
  EXPECT_EQ(tumblestat::TitleFromFileName("C:/x/ABC.DEF.EXE"), "Abc");
  EXPECT_EQ(tumblestat::TitleFromFileName("tumblestat-report"), "Tumblestat-report");
}

TEST(ErrorBox, HandlersCatchAtTheirEdge) {
  const auto box = AnswerMessageBox(
      [] { tumblestat::RunGuarded([] { throw std::runtime_error("Floating point overflow"); }); });
  // Without a box there is nothing to dereference below, so the test stops here.
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Floating point overflow.");
  EXPECT_EQ(box->icon, QMessageBox::Critical);
}

}  // namespace
