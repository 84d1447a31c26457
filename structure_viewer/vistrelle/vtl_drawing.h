// Vtl_Drawing: the structure viewer's OpenGL pictures of a scene.
//
// Unit shapes (sphere, bond cylinder, moment arrow, axis arrow) are display
// lists compiled once per resolution and placed by translation, rotation and
// scaling; the atoms, bonds, moments, polyhedra, cell and axes of the scene
// are display lists of their own, compiled again when the scene's change
// flags (or Scene_Edited) ask for it and replayed at every frame.  The OpenGL context
// of the viewer's pane must be current for every call.
#pragma once

#include "vtl_scene.h"

namespace Vtl_Drawing {

// The frame's set-up: clear colour and materials, the square viewport, the
// orthographic projection, the light fixed to the viewer, and the model
// transform (pushed) that turns the scene about its box centre.  End_Frame
// pops it.
void Begin_Frame(const Vtl_Scene::Scene& s);
void End_Frame();

class Scene_Renderer {
 public:
  // One-time state of the context: lighting, depth test, blending.
  void Init_GL_View();
  // Draws one whole frame of the scene and clears its change flags.
  void Draw_Scene(Vtl_Scene::Scene& s);
  // The scene's lists are compiled again at the next frame (visibility
  // changed, atoms or definitions added or removed).
  void Scene_Edited() { edited_ = true; }
  // Low resolution while the view is dragged, full afterwards.
  void Set_Fast_Quality_Lists(Vtl_Scene::Scene& s);
  void Set_Full_Quality_Lists(Vtl_Scene::Scene& s);
  // Deletes every list (the context is about to go).
  void Release();

 private:
  void Build_Unit_Lists(const Vtl_Scene::Scene& s);
  void Build_Scene_Lists(Vtl_Scene::Scene& s);
  unsigned sphere_ = 0, cylinder_ = 0, arrow_ = 0, axis_arrow_ = 0;
  unsigned atoms_ = 0, bonds_ = 0, moments_ = 0, polyhedra_ = 0, cell_ = 0, axes_ = 0;
  bool edited_ = true;
  bool units_built_ = false;
};

}  // namespace Vtl_Drawing
