// The page's calls that depend on the element type. Each element class adds its cases here, next to its factory:
// what the frame pass, the release and the input passes do with an element of that type. A type without a case
// is left alone.
#include "gui/MenuPage.h"

void cMenuPage::ProcessElement(cMenuObject* element) {
  switch (element->type) {
    default:
      break;
  }
}

void cMenuPage::ReleaseElement(cMenuObject* element) {
  switch (element->type) {
    default:
      break;
  }
}

void cMenuPage::KeyToElement(cMenuObject* element, int key, int state, int shift) {
  switch (element->type) {
    default:
      break;
  }
}

void cMenuPage::KeyUpToElement(cMenuObject* element, int key) {
  switch (element->type) {
    default:
      break;
  }
}

bool cMenuPage::HoverHit(cMenuObject* element, float x, float y) const {
  switch (element->type) {
    default:
      return false;
  }
}

void cMenuPage::MouseButtonToElement(cMenuObject* element, int state, int buttonIndex) {
  switch (element->type) {
    default:
      break;
  }
}

void cMenuPage::ForcedPressToElement(cMenuObject* element) {
  switch (element->type) {
    default:
      break;
  }
}

void cMenuPage::DoubleClickToElement(cMenuObject* element) {
  switch (element->type) {
    default:
      break;
  }
}
