// A scene read from a text that the tests write: read without refusal and
// without notes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "structure_viewer/vistrelle/vtl_reader.h"

namespace Scene_Text {

inline Vtl_Scene::Scene Read(const std::string& text, const char* name = "scene.vtl") {
  Vtl_Scene::Scene s;
  const Vtl_Reader::Read_Result r = Vtl_Reader::Read_Vtl_Text(text, name, s, true);
  EXPECT_TRUE(r.Ok) << r.Message;
  EXPECT_TRUE(r.Notes.empty()) << r.Notes.front();
  return s;
}

}  // namespace Scene_Text
