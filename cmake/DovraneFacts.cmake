# The facts about the program that several of its files give, each set once here: the programs
# (the About box, the window's application id, the version block) and the package's files (desktop
# entry, AppStream data, manual pages, Debian control) take them from these variables, as they take
# the version from the project's VERSION.
include_guard(GLOBAL)

# The name desktops know the program by (reverse DNS of velmora-castrel.example): the desktop
# entry, the icon, the AppStream data and the window's application id.
set(DOVRANE_APP_ID example.velmora_castrel.Dovrane)
# Where the maker is reached, as the About box gives it.
set(DOVRANE_WEB_ADDRESS https://www.velmora-castrel.example)
set(DOVRANE_CONTACT_EMAIL support@velmora-castrel.example)
# The release's date: the FileDate of the version block, which --version shows, and the date of
# the manual pages and the AppStream release.
set(DOVRANE_RELEASE_DATE 2014-01-24)
