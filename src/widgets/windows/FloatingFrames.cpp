#include "widgets/windows/FloatingFrames.h"

namespace tarvik {

namespace {
std::set<wxFrame*> ownFrames;
std::set<wxFrame*>* current = &ownFrames;
} // namespace

void FloatingFrames::attach(wxApp&, std::set<wxFrame*>& frames) { current = &frames; }
void FloatingFrames::detach() { current = &ownFrames; }
void FloatingFrames::add(wxFrame* frame) { current->insert(frame); }
void FloatingFrames::remove(wxFrame* frame) { current->erase(frame); }
const std::set<wxFrame*>& FloatingFrames::frames() { return *current; }
void FloatingFrames::setFloatingLevel(bool) {}
void FloatingFrames::setLevelSetter(LevelSetter) {}

} // namespace tarvik
