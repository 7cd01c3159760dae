/*
 * Builds the About box's lines: the version block from the given reader, the contact block from
 * constants, with a TAB after each label.
 */
#include "app/window/abouttext.h"

#include "app/version/QueryVersion.h"

std::vector<std::string> AboutVersionLines(const TVersionReader& Version) {
  return {Version.FileDescription(), Version.FileVersion(), Version.FileDate(), "", Version.LegalCopyright()};
}

std::vector<std::string> AboutContactLines() {
  return {std::string("Web:\t") + DOVRANE_WEB_ADDRESS, std::string(AboutContactLabel) + "\t" + DOVRANE_CONTACT_EMAIL};
}
