#!/usr/bin/python3
"""The Windows installer in a fresh Wine prefix of the test's own: an older version installed
silently, then this one over it (the upgrade), then uninstalled silently. Checked each time: the
files in Program Files, the Start-menu shortcut, the Add/Remove Programs key, and the netsh
commands the installer and uninstaller run for the firewall rule (read from Wine's trace of the
processes it creates: Wine's netsh accepts them but keeps no rules). While the older version's
dovrane.exe, a program that does not close when asked, runs, the uninstaller and the upgrade fail
and change nothing. The installed dovrane.exe --console shows a real trap from net-snmp's
snmptrap, and while it runs the uninstaller changes nothing either; at 144 dpi the installed
window is laid out larger, and screenshots of it and its About box are saved; the silent uninstall
closes the open window, and the users' log and settings outlive it. Only loopback traffic; every
wait is bounded; only the processes started here are stopped, by PID, and the prefix's own Wine
server at the end."""

import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common"))
import snmptrap  # noqa: E402
from xsession import start_on_free_port, stop, wait_until  # noqa: E402

DEADLINE = 180.0
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Dovrane"
INSTALL_DIR = r"C:\Program Files\Dovrane"
PROGRAM = INSTALL_DIR + r"\dovrane.exe"
RULE = '"Dovrane SNMP traps"'
NETSH = r'"C:\windows\system32\netsh.exe" advfirewall firewall '
ADD_RULE = NETSH + f'add rule name={RULE} dir=in action=allow protocol=UDP localport=162 program="{PROGRAM}" enable=yes'
DELETE_RULE = NETSH + f'delete rule name={RULE} program="{PROGRAM}"'
INSTALLED_FILES = ["README.txt", "dovrane.exe", "snmpdecode.exe", "uninstall.exe"]
# Wine's trace of a process creation: CreateProcessInternalW app (null) cmdline L"...".
CREATED = re.compile(r'trace:process:CreateProcessInternalW app \S+ cmdline L"((?:[^"\\]|\\.)*)"')
# A program's run to its end: its exit status, its standard output, its standard error (with
# Wine's trace, if asked for) and a function giving the command lines of the processes it and its
# children have created so far (a child can go on after the program has ended).
Ran = collections.namedtuple("Ran", "status output errors created")


def older_version(version):
    """The version with its last non-zero part one lower: 2.0.1.5 -> 2.0.1.4, 3.0.0.0 -> 2.0.0.0."""
    parts = [int(p) for p in version.split(".")]
    last = max(i for i, p in enumerate(parts) if p > 0)
    parts[last] -= 1
    return ".".join(map(str, parts))


class Prefix:
    """A fresh Wine prefix in the work folder, and the programs run in it."""

    def __init__(self, work):
        self.work = work
        self.root = os.path.join(work, "prefix")
        self.env = dict(os.environ)
        # No menu entries for the host's desktop from the shortcut the installer makes.
        self.env.update(WINEPREFIX=self.root, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        self.runs = 0

    def unix_path(self, windows_path):
        drive, rest = windows_path.split(":", 1)
        if drive.upper() != "C":
            raise AssertionError(windows_path)
        return os.path.join(self.root, "drive_c", *rest.strip("\\").split("\\"))

    def run(self, argv, trace=False):
        """Runs a program in the prefix to its end (Ran); trace asks Wine for its trace of the
        processes created."""
        self.runs += 1
        env = dict(self.env, WINEDEBUG="-all,trace+process") if trace else self.env
        out_path = os.path.join(self.work, f"run{self.runs}.out")
        err_path = os.path.join(self.work, f"run{self.runs}.err")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            child = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err)
            try:
                status = child.wait(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                stop(child)
                raise AssertionError(f"{argv} did not end within {DEADLINE} s")
        with open(out_path, "rb") as out:
            output = out.read()
        with open(err_path, "rb") as err:
            errors = err.read().decode(errors="replace")

        def created():
            with open(err_path, "rb") as err:
                return [re.sub(r"\\(.)", r"\1", m) for m in CREATED.findall(err.read().decode(errors="replace"))]

        return Ran(status, output, errors, created)

    def wine(self, *args, trace=False):
        return self.run(["wine", *args], trace=trace)

    def registry_values(self, key):
        """The values of a registry key as {name: text}, or None when there is no such key."""
        ran = self.wine("reg", "query", key)
        if ran.status != 0:
            return None
        values = {}
        for line in ran.output.decode("utf-8", errors="replace").splitlines():
            match = re.match(r"\s+(\S+)\s+(REG_\w+)\s+(.*)$", line)
            if match:
                values[match.group(1)] = match.group(3).strip()
        return values

    def logs(self):
        """Every traps.log in the prefix, by its path in it."""
        return {os.path.relpath(os.path.join(folder, name), self.root)
                for folder, _, files in os.walk(self.root) for name in files if name == "traps.log"}

    def stop_server(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60, check=False)


def netsh_commands(created):
    """The netsh commands among the command lines of created processes (nsExec starts each twice:
    its helper with the command as arguments, then netsh itself; the second is what netsh got)."""
    return [line for line in created() if line.startswith('"C:\\windows\\system32\\netsh.exe"')]


def check_installed(prefix, version, program):
    folder = prefix.unix_path(INSTALL_DIR)
    if sorted(os.listdir(folder)) != INSTALLED_FILES:
        raise AssertionError(os.listdir(folder))
    with open(os.path.join(folder, "dovrane.exe"), "rb") as installed, open(program, "rb") as built:
        if installed.read() != built.read():
            raise AssertionError("the installed dovrane.exe is not the one given")

    shortcut = prefix.unix_path(r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Dovrane.lnk")
    with open(shortcut, "rb") as link:
        target = link.read()
    if not (PROGRAM.encode("utf-16-le") in target or PROGRAM.encode() in target):
        raise AssertionError("the shortcut names another program")

    values = prefix.registry_values(UNINSTALL_KEY)
    if values is None:
        raise AssertionError("no Add/Remove Programs entry")
    expected = {
        "DisplayName": "Dovrane",
        "DisplayVersion": version,
        "Publisher": "Velmora Castrel Networks",
        "DisplayIcon": PROGRAM + ",0",
        "InstallLocation": INSTALL_DIR,
        "UninstallString": f'"{INSTALL_DIR}\\uninstall.exe"',
        "QuietUninstallString": f'"{INSTALL_DIR}\\uninstall.exe" /S',
    }
    for name, value in expected.items():
        if values.get(name) != value:
            raise AssertionError(f"{name}: {values.get(name)!r}, not {value!r}")
    size_kib = int(values["EstimatedSize"], 16)
    files_kib = sum(os.path.getsize(os.path.join(folder, f)) for f in INSTALLED_FILES) // 1024
    if abs(size_kib - files_kib) > len(INSTALLED_FILES):
        raise AssertionError(f"EstimatedSize {size_kib} KiB for {files_kib} KiB")


def check_console(prefix, args):
    """The installed program shows a real trap, and logs it where a user's log goes. Running in the
    console, it has no window to be asked to close, but it holds its file: the uninstaller stops
    before it removes anything."""
    out_path = os.path.join(prefix.work, "console.out")
    with open(out_path, "wb") as out:
        def on_port(port):
            return subprocess.Popen(["wine", PROGRAM, "--console", "--log", "--port", str(port)], env=prefix.env,
                                    stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)

        dovrane, port = start_on_free_port(on_port, "the installed dovrane.exe")
        try:
            snmptrap.send(port, ["1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "2", "12345", "1.3.6.1.4.1.8743.1.3.1.3",
                                 "s", "installed"], program=args.snmptrap)

            def shown():
                with open(out_path, "rb") as output:
                    return b"\tMessage: installed\n" in output.read()

            wait_until("the trap in the installed program's output", shown, DEADLINE)

            def logged():
                for path in prefix.logs():
                    with open(os.path.join(prefix.root, path), "rb") as log:
                        if b'"Message: installed"\r\n' in log.read():
                            return True
                return False

            wait_until("the trap in the installed program's log", logged, DEADLINE)

            ran = uninstall_in_place(prefix)
            if ran.status != 2:
                raise AssertionError(f"the uninstaller beside the console: status {ran.status}")
            if f"{PROGRAM} is in use" not in ran.errors:
                raise AssertionError(ran.errors[-2000:])
            check_installed(prefix, args.version, args.program)
            if netsh_commands(ran.created) != []:
                raise AssertionError(netsh_commands(ran.created))
        finally:
            stop(dovrane)
    with open(out_path, "rb") as output:
        text = output.read()
    if not re.search(rb"\tTrap! \t127\.0\.0\.1\tVelmora\tPowerfail\n", text):
        raise AssertionError(text)


def x_run(*argv):
    return subprocess.run(list(argv), stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                          check=False).stdout.decode(errors="replace")


def x_window(title):
    """The visible X window of that title, if there is one."""
    found = x_run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$").split()
    return found[0] if found else None


def start_window(prefix):
    """The installed window, listening on a free port: its process, port and X window."""
    dovrane, port = start_on_free_port(
        lambda p: subprocess.Popen(["wine", PROGRAM, "--port", str(p)], env=prefix.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL), "the installed window")
    try:
        return dovrane, port, wait_until("the main window", lambda: x_window(f"Dovrane - UDP {port}"), DEADLINE)
    except AssertionError:
        stop(dovrane)
        raise


def check_high_dpi(prefix, screenshots):
    """The installed window at 144 dpi (Wine's LogPixels, as a 150 % display gives): laid out half as
    large again, and its About box, opened by key presses; screenshots of both into screenshots."""
    ran = prefix.wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", "144",
                      "/f")
    if ran.status != 0:
        raise AssertionError(f"LogPixels: {ran.status}")
    dovrane, _, main_window = start_window(prefix)
    try:
        geometry = x_run("xdotool", "getwindowgeometry", "--shell", main_window)
        width = int(re.search(r"WIDTH=(\d+)", geometry).group(1))
        if width < 657 * 144 // 96 - 16:
            raise AssertionError(f"not laid out for 144 dpi: {geometry}")
        os.makedirs(screenshots, exist_ok=True)
        x_run("import", "-window", main_window, os.path.join(screenshots, "main-window-144dpi.png"))
        x_run("xdotool", "windowfocus", "--sync", main_window)
        x_run("xdotool", "key", "--delay", "60", "alt+h", "Return")
        about = wait_until("the About box", lambda: x_window("About"), DEADLINE)
        x_run("import", "-window", about, os.path.join(screenshots, "about-box-144dpi.png"))
        x_run("xdotool", "windowfocus", "--sync", about)
        x_run("xdotool", "key", "Return")
        wait_until("the About box to close", lambda: x_window("About") is None, DEADLINE)
    finally:
        stop(dovrane)
    prefix.wine("reg", "delete", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/f")
    print("144 dpi: passed")


def make_older_installer(args, work, version):
    """An installer of an older version, holding another program as dovrane.exe (one that does not
    close when asked), so that the upgrade shows it replaced."""
    installer = os.path.join(work, "older-setup.exe")
    subprocess.run([args.makensis, "-V2", "-INPUTCHARSET", "UTF8", f"-DVERSION={version}",
                    f"-DPROGRAM={args.older_program}", f"-DDECODER={args.decoder}", f"-DREADME={args.readme}",
                    f"-DICON={args.icon}", "-DPUBLISHER=Velmora Castrel Networks", "-DWEBSITE=https://example/",
                    f"-DOUTFILE={installer}", args.script],
                   check=True, timeout=DEADLINE, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    return installer


def uninstall_in_place(prefix):
    """Runs the installed uninstaller silently in place (_?=), from a batch file, as a deployment
    script would run it to learn its status: uninstall.exe /S alone goes on from a copy of itself in
    the temporary folder and ends at once with status 0. _?= takes the rest of the command line,
    spaces and all, which only a batch file passes on unquoted."""
    batch = prefix.unix_path(r"C:\uninstall-in-place.bat")
    with open(batch, "w", newline="\r\n") as file:
        file.write(f"@echo off\n\"{INSTALL_DIR}\\uninstall.exe\" /S _?={INSTALL_DIR}\nexit /b %ERRORLEVEL%\n")
    return prefix.wine("cmd", "/c", r"C:\uninstall-in-place.bat", trace=True)


def check_program_that_stays(prefix, args, version):
    """While the installed dovrane.exe runs and does not close when asked, the silent uninstaller
    and the upgrade each give up after their wait: status 2, the reason on standard error, the
    installation as it was and the program still running."""
    stays = subprocess.Popen(["wine", PROGRAM], env=prefix.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        wait_until("the window that stays", lambda: x_window("Unclosable"), DEADLINE)
        runs = {"the uninstaller": lambda: uninstall_in_place(prefix),
                "the upgrade": lambda: prefix.wine(args.installer, "/S", trace=True)}
        for what, run in runs.items():
            ran = run()
            if ran.status != 2:
                raise AssertionError(f"{what}: status {ran.status}")
            if f"{PROGRAM} is still running and did not close" not in ran.errors:
                raise AssertionError(f"{what}: {ran.errors[-2000:]}")
            check_installed(prefix, version, args.older_program)
            if netsh_commands(ran.created) != []:
                raise AssertionError(f"{what}: {netsh_commands(ran.created)}")
            if stays.poll() is not None:
                raise AssertionError(f"{what} ended the program")
    finally:
        stop(stays)
    print("a running program that does not close: passed")


def check_uninstall(prefix):
    """The silent uninstall while the installed window is open: the window is asked to close, and the
    program ends as File > Exit ends it, keeping its settings (the window's place, written as it
    closes); everything the installer made goes, the user's log and settings stay."""
    logs_before = prefix.logs()
    if not logs_before:
        raise AssertionError("the installed program wrote no traps.log")
    ran = prefix.wine("reg", "add", r"HKCU\Software\Dovrane", "/v", "Notify", "/t", "REG_DWORD", "/d", "1", "/f")
    if ran.status != 0:
        raise AssertionError(f"the user's setting: {ran.status}")
    if "WindowPlacement" in prefix.registry_values(r"HKCU\Software\Dovrane"):
        raise AssertionError("the window's place is remembered before the window ever opened")
    dovrane, _, _ = start_window(prefix)
    try:
        ran = prefix.wine(prefix.unix_path(INSTALL_DIR + r"\uninstall.exe"), "/S", trace=True)
        if ran.status != 0:
            raise AssertionError(f"the uninstaller: {ran.status}")
        try:
            if dovrane.wait(timeout=DEADLINE) != 0:
                raise AssertionError(f"the program's exit status: {dovrane.returncode}")
        except subprocess.TimeoutExpired:
            raise AssertionError("the uninstaller did not close the program")
    finally:
        stop(dovrane)
    # The uninstaller runs on from a copy of itself in the temporary folder; it removes the rule
    # (and Wine traces netsh's start) before the other files and the key.
    folder = prefix.unix_path(INSTALL_DIR)
    wait_until("the uninstall to end", lambda: prefix.registry_values(UNINSTALL_KEY) is None and
               not any(os.path.exists(os.path.join(folder, f)) for f in INSTALLED_FILES), DEADLINE)
    shortcut = prefix.unix_path(r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Dovrane.lnk")
    if os.path.exists(shortcut):
        raise AssertionError("the shortcut is still there")
    if netsh_commands(ran.created) != [DELETE_RULE]:
        raise AssertionError(netsh_commands(ran.created))
    logs_after = prefix.logs()
    if logs_after != logs_before:
        raise AssertionError(f"the user's log: {logs_before} before, {logs_after} after")
    # The folder goes unless the user's log is in it.
    if os.path.exists(folder) and os.listdir(folder) != ["traps.log"]:
        raise AssertionError(os.listdir(folder))
    settings = prefix.registry_values(r"HKCU\Software\Dovrane")
    if not (settings.keys() == {"Notify", "WindowPlacement"} and settings["Notify"] == "0x1"):
        raise AssertionError(settings)
    print("silent uninstall with the window open: passed")


def check_installer(args, prefix):
    if prefix.wine("wineboot", "-u").status != 0:
        raise AssertionError("wineboot")
    older = older_version(args.version)

    ran = prefix.wine(make_older_installer(args, prefix.work, older), "/S", trace=True)
    if ran.status != 0:
        raise AssertionError(f"the older installer: {ran.status}")
    check_installed(prefix, older, args.older_program)
    if netsh_commands(ran.created) != [ADD_RULE]:
        raise AssertionError(netsh_commands(ran.created))
    check_program_that_stays(prefix, args, older)

    ran = prefix.wine(args.installer, "/S", trace=True)
    if ran.status != 0:
        raise AssertionError(f"the installer: {ran.status}")
    check_installed(prefix, args.version, args.program)
    # The older version's uninstaller took its rule away before this one's was added.
    if netsh_commands(ran.created) != [DELETE_RULE, ADD_RULE]:
        raise AssertionError(netsh_commands(ran.created))
    print(f"upgrade from {older} to {args.version}: passed")

    check_console(prefix, args)
    check_high_dpi(prefix, args.screenshots)
    check_uninstall(prefix)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--installer", required=True, help="the installer the build made")
    parser.add_argument("--program", required=True, help="the dovrane.exe it holds")
    parser.add_argument("--version", required=True, help="the project's version")
    parser.add_argument("--makensis", required=True)
    parser.add_argument("--script", required=True, help="dovrane.nsi, for an older version's installer")
    parser.add_argument("--older-program", required=True, help="what that installer holds as dovrane.exe")
    parser.add_argument("--decoder", required=True)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--icon", required=True)
    parser.add_argument("--snmptrap", required=True)
    parser.add_argument("--screenshots", required=True, help="folder for the screenshots at 144 dpi")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="dovrane-installer-")
    prefix = Prefix(work)
    try:
        check_installer(args, prefix)
        return 0
    except Exception:
        for name in sorted(os.listdir(work)):
            if name.endswith((".out", ".err")):
                with open(os.path.join(work, name), "rb") as file:
                    print(f"{name}: {file.read()[-2000:]!r}")
        raise
    finally:
        prefix.stop_server()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
