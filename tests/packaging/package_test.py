#!/usr/bin/python3
"""The Debian package, made by cpack from the built tree into a temporary folder: exactly the
expected files, with root ownership and sound modes; the control fields (the version CMake has,
the libraries' packages and libcap2-bin); the postinst run against the real setcap on a copy of
the program; the version, the options and the service's command line as the packaged programs
themselves give them; and Debian's own checkers on the result: lintian, desktop-file-validate,
appstreamcli, systemd-analyze and man. A checker that is not installed skips with the reason
(`scripts/setup.sh test` installs them all)."""

import argparse
import gzip
import os
import re
import shutil
import struct
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from urllib.parse import urlparse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import unittestmain  # noqa: E402
from debpackage import SYSTEM_PATH, make_package, run, tool

APP_ID = "example.velmora_castrel.Dovrane"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
MAINTAINER = "Velmora Castrel Networks <support@velmora-castrel.example>"
ARGS = None


def expected_files(window):
    files = {
        "usr/bin/dovrane",
        "usr/bin/snmpdecode",
        "usr/lib/systemd/system/dovrane.service",
        "usr/share/doc/dovrane/README.md",
        "usr/share/doc/dovrane/changelog.gz",
        "usr/share/doc/dovrane/copyright",
        "usr/share/man/man1/dovrane.1.gz",
        "usr/share/man/man1/snmpdecode.1.gz",
    }
    if window:
        files |= {
            f"usr/share/applications/{APP_ID}.desktop",
            f"usr/share/metainfo/{APP_ID}.metainfo.xml",
            f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
        }
        files |= {f"usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in ICON_SIZES}
    return files


def depends_names(field):
    """The package names a Depends field asks for (alternatives included)."""
    names = set()
    for clause in field.split(","):
        for alternative in clause.split("|"):
            if alternative.strip():
                names.add(re.match(r"\s*([a-z0-9][a-z0-9+.-]*)", alternative).group(1))
    return names


def owning_package(path):
    """The installed package that holds path; on a merged /usr the same file may be listed under
    /lib or /usr/lib."""
    candidates = [path, os.path.realpath(path)]
    for p in list(candidates):
        candidates.append(p[len("/usr"):] if p.startswith("/usr/") else "/usr" + p)
    for candidate in candidates:
        result = run(["dpkg-query", "-S", candidate])
        if result.returncode == 0:
            return result.stdout.split(":")[0].strip()
    return None


def rendered_manual(page):
    """The page as man shows it 80 columns wide, with words that were split at line ends joined."""
    result = run(["man", "--warnings", "-l", page], env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
    return result, re.sub("\u2010\n\\s*", "", result.stdout)


def option_tags(page):
    """The tags of the items in the OPTIONS section of a gzipped man page source, as plain text."""
    with gzip.open(page, "rt", encoding="utf-8") as f:
        lines = f.read().splitlines()
    tags, in_options = [], False
    for i, line in enumerate(lines):
        if line.startswith(".SH "):
            in_options = line == ".SH OPTIONS"
        elif in_options and line == ".TP" and i + 1 < len(lines):
            tags.append(re.sub(r"^\.[A-Z]+\s*", "", lines[i + 1]).replace("\\-", "-"))
    return "\n".join(tags)


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="dovrane-deb-")
        cls.addClassCleanup(shutil.rmtree, cls.tmp, ignore_errors=True)
        cls.arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        cls.deb = make_package(ARGS.cpack, ARGS.config, cls.tmp)
        cls.root = os.path.join(cls.tmp, "root")
        cls.control = os.path.join(cls.tmp, "control")
        for what, folder in (("-x", cls.root), ("-e", cls.control)):
            result = run(["dpkg-deb", what, cls.deb, folder])
            if result.returncode != 0:
                raise AssertionError(result.stderr)

    def field(self, name):
        result = run(["dpkg-deb", "-f", self.deb, name])
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.rstrip("\n")

    def path(self, relative):
        return os.path.join(self.root, relative)

    def needs_window(self):
        if ARGS.window != "yes":
            self.skipTest("the build has no window, so the package has no desktop entry, icon or AppStream data")

    def checker(self, name, package):
        """The path of a checking tool; the test skips where it is not installed."""
        path = tool(name)
        if not path:
            self.skipTest(f"{name} is missing (package {package})")
        return path

    # The package's name, contents and control fields.

    def test_file_name_has_the_cmake_version(self):
        self.assertEqual(os.path.basename(self.deb), f"dovrane_{ARGS.version}_{self.arch}.deb")

    def test_holds_exactly_the_expected_files_owned_by_root(self):
        listing = run(["dpkg-deb", "-c", self.deb])
        self.assertEqual(listing.returncode, 0, listing.stderr)
        files = set()
        for line in listing.stdout.splitlines():
            mode, owner, _size, _date, _time, name = line.split(None, 5)
            name = name.removeprefix("./")
            self.assertEqual(owner, "root/root", line)
            if mode.startswith("d"):
                self.assertEqual(mode, "drwxr-xr-x", line)
                continue
            self.assertTrue(mode.startswith("-"), f"not a regular file: {line}")
            self.assertEqual(mode, "-rwxr-xr-x" if name.startswith("usr/bin/") else "-rw-r--r--", line)
            files.add(name)
        self.assertEqual(files, expected_files(ARGS.window == "yes"))

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "dovrane")
        self.assertEqual(self.field("Version"), ARGS.version)
        self.assertEqual(self.field("Architecture"), self.arch)
        self.assertEqual(self.field("Section"), "net")
        self.assertEqual(self.field("Maintainer"), MAINTAINER)
        homepage = urlparse(self.field("Homepage"))
        self.assertEqual(homepage.scheme, "https")
        self.assertTrue(homepage.hostname.endswith("velmora-castrel.example"), homepage)
        synopsis, _, long_description = self.field("Description").partition("\n")
        self.assertTrue(0 < len(synopsis) < 80, synopsis)
        self.assertGreater(len(long_description.strip()), len(synopsis))

    def test_depends_on_setcap_and_every_library_the_programs_load(self):
        depends = depends_names(self.field("Depends"))
        self.assertIn("libcap2-bin", depends)
        for program in ("dovrane", "snmpdecode"):
            binary = self.path(f"usr/bin/{program}")
            needed = re.findall(r"\(NEEDED\).*\[(.+)\]", run(["readelf", "-d", binary]).stdout)
            self.assertTrue(needed, f"{program} needs no library?")
            loaded = dict(re.findall(r"^\s*(\S+) => (/\S+)", run(["ldd", binary]).stdout, re.M))
            for library in needed:
                self.assertIn(library, loaded, f"{program}: {library} not found")
                package = owning_package(loaded[library])
                self.assertIsNotNone(package, f"no package holds {loaded[library]}")
                self.assertIn(package, depends, f"{program} loads {library} from {package}")

    # One version everywhere, from CMake.

    def test_version_and_date_agree_everywhere(self):
        shown = run([self.path("usr/bin/dovrane"), "--version"], env={"PATH": SYSTEM_PATH})
        self.assertEqual(shown.returncode, 0, shown.stderr)
        match = re.match(r"Dovrane (\S+) \((\d{4}-\d\d-\d\d)\)\n", shown.stdout)
        self.assertIsNotNone(match, shown.stdout)
        self.assertEqual(match.group(1), ARGS.version)
        date = match.group(2)
        for page in ("dovrane.1.gz", "snmpdecode.1.gz"):
            with gzip.open(self.path(f"usr/share/man/man1/{page}"), "rt", encoding="utf-8") as f:
                title = next(line for line in f if line.startswith(".TH "))
            self.assertIn(f'"{date}" "Dovrane {ARGS.version}"', title)
        with gzip.open(self.path("usr/share/doc/dovrane/changelog.gz"), "rt", encoding="utf-8") as f:
            self.assertTrue(f.readline().startswith(f"dovrane ({ARGS.version}) "))
        if ARGS.window == "yes":
            metainfo = ElementTree.parse(self.path(f"usr/share/metainfo/{APP_ID}.metainfo.xml"))
            release = metainfo.find("releases/release")
            self.assertEqual((release.get("version"), release.get("date")), (ARGS.version, date))

    # The maintainer scripts.

    def test_postinst_grants_the_port_capability_and_never_fails_the_install(self):
        postinst = os.path.join(self.control, "postinst")
        self.assertTrue(os.access(postinst, os.X_OK))
        setcap, getcap = self.checker("setcap", "libcap2-bin"), self.checker("getcap", "libcap2-bin")
        work = tempfile.mkdtemp(dir=self.tmp)
        # The real setcap, on the test's copy of the program instead of the installed one.
        os.mkdir(os.path.join(work, "bin"))
        wrapper = os.path.join(work, "bin", "setcap")
        with open(wrapper, "w") as f:
            f.write('#!/bin/sh\n[ "$#" = 2 ] && [ "$2" = /usr/bin/dovrane ] || '
                    '{ echo "setcap called as: $*" >&2; exit 99; }\n'
                    f'exec {setcap} "$1" "$DOVRANE_TEST_TARGET"\n')
        os.chmod(wrapper, 0o755)

        def postinst_with(target, *arguments):
            env = {"PATH": os.path.join(work, "bin") + ":" + SYSTEM_PATH, "DOVRANE_TEST_TARGET": target}
            return run([postinst, *arguments], env=env)

        def capabilities(target):
            return run([getcap, target]).stdout

        copy = os.path.join(work, "dovrane")
        shutil.copy(self.path("usr/bin/dovrane"), copy)
        if run([setcap, "cap_net_bind_service=+ep", copy]).returncode != 0:
            self.skipTest(f"the filesystem of {work} holds no file capabilities")
        run([setcap, "-r", copy])

        for attempt in ("first", "again"):
            result = postinst_with(copy, "configure", "")
            self.assertEqual(result.returncode, 0, f"{attempt}: {result.stderr}")
            self.assertEqual(result.stderr, "", attempt)
            self.assertIn("cap_net_bind_service=ep", capabilities(copy), attempt)

        untouched = os.path.join(work, "untouched")
        shutil.copy(self.path("usr/bin/dovrane"), untouched)
        for other in (("abort-upgrade", ARGS.version), ("abort-remove",), ("triggered", "x")):
            result = postinst_with(untouched, *other)
            self.assertEqual(result.returncode, 0, f"{other}: {result.stderr}")
            self.assertEqual(capabilities(untouched).strip(), "", other)

        # setcap failing (here: no such file) leaves the install going, with a warning.
        result = postinst_with(os.path.join(work, "missing"), "configure", "")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("warning", result.stderr)

    def test_maintainer_scripts_never_enable_or_start_the_service(self):
        for script in ("postinst", "prerm", "postrm"):
            path = os.path.join(self.control, script)
            self.assertTrue(os.access(path, os.X_OK), script)
            syntax = run(["sh", "-n", path])
            self.assertEqual(syntax.returncode, 0, f"{script}: {syntax.stderr}")
            with open(path) as f:
                text = f.read()
            self.assertIsNone(
                re.search(r"\b(systemctl|deb-systemd-helper|deb-systemd-invoke|invoke-rc\.d)\b[^\n]*"
                          r"\b(enable|start|restart|reload-or-restart|unmask)\b", text), script)

    # Debian's checkers.

    def test_lintian_finds_no_error_or_warning(self):
        result = run([self.checker("lintian", "lintian"), "--fail-on", "error,warning", self.deb])
        report = result.stdout + result.stderr
        self.assertEqual(result.returncode, 0, report)
        self.assertIsNone(re.search(r"^[EW]: ", result.stdout, re.M), report)

    def test_desktop_entry_is_valid(self):
        self.needs_window()
        validate = self.checker("desktop-file-validate", "desktop-file-utils")
        result = run([validate, self.path(f"usr/share/applications/{APP_ID}.desktop")])
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_desktop_entry_names_the_program_and_icons_the_package_holds(self):
        self.needs_window()
        with open(self.path(f"usr/share/applications/{APP_ID}.desktop"), encoding="utf-8") as f:
            keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertTrue(os.path.isfile(self.path("usr/bin/" + keys["Exec"].split()[0])), keys["Exec"])
        self.assertEqual(keys["Icon"], APP_ID)
        for size in ICON_SIZES:
            png = self.path(f"usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png")
            with open(png, "rb") as f:
                header = f.read(24)
            self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n", png)
            self.assertEqual(struct.unpack(">II", header[16:24]), (size, size), png)
        svg = ElementTree.parse(self.path(f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg"))
        self.assertEqual(svg.getroot().tag, "{http://www.w3.org/2000/svg}svg")

    def test_appstream_data_is_valid(self):
        self.needs_window()
        # The tree as installed: also finds the desktop entry the data launches.
        result = run([self.checker("appstreamcli", "appstream"), "validate-tree", "--no-net", self.root])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_service_unit_is_valid_and_its_command_line_is_understood(self):
        unit = self.path("usr/lib/systemd/system/dovrane.service")
        with open(unit) as f:
            text = f.read()
        command = re.search(r"^ExecStart=(\S+)(.*)$", text, re.M)
        self.assertEqual(command.group(1), "/usr/bin/dovrane")
        # The program parses the unit's options (%d, systemd's credentials folder, standing for one
        # here); --help then tells where the log goes and which configuration it reads.
        credentials = tempfile.mkdtemp(dir=self.tmp)
        arguments = command.group(2).replace("%d", credentials).split()
        self.assertIn("--console", arguments)
        shown = run([self.path("usr/bin/dovrane"), *arguments, "--help"], env={"PATH": SYSTEM_PATH})
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn("\nThe log goes to /var/lib/dovrane/traps.log\n", shown.stdout)
        self.assertTrue(shown.stdout.endswith(f"The configuration is read from {credentials}/dovrane.conf\n"),
                        shown.stdout)
        # The system's file, read by systemd as root, with an empty one (the defaults) where it is missing.
        self.assertIn("LoadCredential=dovrane.conf:/etc/dovrane/dovrane.conf\n", text)
        self.assertIn("SetCredential=dovrane.conf:#", text)

        analyze = self.checker("systemd-analyze", "systemd")
        # verify wants the program where ExecStart says and the manual that Documentation names:
        # both are taken from the unpacked package.
        folder = tempfile.mkdtemp(dir=self.tmp)
        copy = os.path.join(folder, "dovrane.service")
        with open(copy, "w") as f:
            f.write(text.replace("ExecStart=/usr/bin/dovrane", "ExecStart=" + self.path("usr/bin/dovrane")))
        result = run([analyze, "verify", copy],
                     env={"PATH": SYSTEM_PATH, "MANPATH": self.path("usr/share/man"), "SYSTEMD_LOG_LEVEL": "notice"})
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_manual_pages_render_cleanly_and_describe_every_option(self):
        self.checker("man", "man-db")
        usage = {
            "dovrane": run([self.path("usr/bin/dovrane"), "--help"], env={"PATH": SYSTEM_PATH}).stdout,
            "snmpdecode": run([self.path("usr/bin/snmpdecode"), "--help"], env={"PATH": SYSTEM_PATH}).stdout,
        }
        for program, text in usage.items():
            options = set(re.findall(r"(?<![\w-])--?[a-z][a-z0-9-]*", text))
            self.assertTrue(options, f"{program} shows no options: {text}")
            page = self.path(f"usr/share/man/man1/{program}.1.gz")
            result, _ = rendered_manual(page)
            self.assertEqual((result.returncode, result.stderr), (0, ""), program)
            tags = option_tags(page)
            for option in options:
                self.assertRegex(tags, rf"(?<![\w-]){re.escape(option)}(?![\w-])", f"OPTIONS of {program}(1) lacks {option}")
        _, page = rendered_manual(self.path("usr/share/man/man1/snmpdecode.1.gz"))
        for variable in ("DOVRANE_AUTH_PASSWORD", "DOVRANE_PRIV_PASSWORD"):
            self.assertIn(variable, page)

    def test_copyright_file_is_machine_readable(self):
        with open(self.path("usr/share/doc/dovrane/copyright"), encoding="utf-8") as f:
            paragraphs = [p for p in f.read().split("\n\n") if p.strip()]
        self.assertTrue(paragraphs[0].startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        files = [p for p in paragraphs if p.startswith("Files: ")]
        self.assertTrue(files)
        for paragraph in files:
            self.assertRegex(paragraph, r"(?m)^Copyright: .*2014 Velmora Castrel Networks$")
            self.assertRegex(paragraph, r"(?m)^License: \S+")


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--config", required=True, help="the build's CPackConfig.cmake")
    parser.add_argument("--version", required=True, help="the project's VERSION")
    parser.add_argument("--window", choices=("yes", "no"), required=True)
    ARGS, rest = parser.parse_known_args()
    unittestmain.run([sys.argv[0], *rest])


if __name__ == "__main__":
    main()
