#!/usr/bin/env python3
"""Sites of recording servers tested in one command, end to end, one case a run (--case).

The test hosts are sshd instances on loopback addresses (127.0.0.x), each in a UTS namespace of
its own with its own host name, reached with a key made for the run; a host of the inventory
may have nothing listening. The playbook deploy/ansible/site.yml installs the package the test
build made, runs a short test on every host with one run id and one common start and merges the
reports.

  site     three hosts and a silent one: one host's drive is a small tmpfs (Problem), one keeps
           an old report and is given an argument its test refuses (not tested, with the test's
           own line, never its old figures); then that host alone is tested again with --limit
           and merged with the first run's reports of the others; then clean.yml.
  hung     the sshd of one of two hosts is stopped (SIGSTOP) once the tests are launched: the
           playbook ends within the host's limit and names it "no answer".
  interrupt  Ctrl-C (SIGINT) on the playbook during the tests: no test of the run is left running.
  scale    24 hosts with the default forks, all tested and the site ready.

Needs root, ansible-playbook and sshd; exits 77 (skipped) without them, or while the program has
no merge command. The hosts share this machine's file system, so the package ends up installed
here (it is removed again when it was not installed before).
"""

import argparse
import datetime
import glob
import html.parser
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

SKIPPED = 77
HOSTS = [("fleet-a", "127.0.0.2"), ("fleet-b", "127.0.0.3"), ("fleet-c", "127.0.0.4")]
SILENT_HOST = ("fleet-d", "127.0.0.5")
FAILING_HOST = "fleet-c"
# Keeps a report of an earlier run, and is given an argument its test refuses.
REFUSED_HOST = "fleet-b"
MANY_HOSTS = [(f"fleet-{i:02d}", f"127.0.0.{10 + i}") for i in range(1, 25)]
SECONDS = 5
# Every host's validation, on a machine as busy as a CI run's.
START_MARGIN = 90
END_MARGIN = 30


def skip(reason):
    print(f"SKIPPED: {reason}")
    sys.exit(SKIPPED)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def run(argv, **kwargs):
    return subprocess.run(argv, check=True, text=True, capture_output=True, **kwargs)


def skip_unless_possible(program):
    if os.geteuid() != 0:
        skip("needs root (sshd instances in UTS namespaces, a tmpfs mount, dpkg)")
    for tool in ["ansible-playbook", "ssh", "ssh-keygen", "unshare", "hostname", "mount", "umount"]:
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed (Debian: ansible-core, openssh-client, util-linux)")
    if not os.access("/usr/sbin/sshd", os.X_OK):
        skip("/usr/sbin/sshd is not installed (Debian: openssh-server)")
    # The parser answers --help after a command it does not know with the program's own help.
    merge = subprocess.run([program, "merge", "--help"], capture_output=True, text=True)
    if merge.returncode != 0 or "korvel-stt merge" not in merge.stdout:
        skip(f"{program} has no merge command yet ('korvel-stt merge --help' fails or gives no help of merge)")
    throughput = subprocess.run([program, "throughput", "--help"], capture_output=True, text=True)
    if "--start-at" not in throughput.stdout:
        skip(f"{program} throughput has no --start-at yet")


def free_port(address):
    with socket.socket() as probe:
        probe.bind((address, 0))
        return probe.getsockname()[1]


def wait_for_port(address, port, sshd):
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        check(sshd.poll() is None, f"sshd on {address} ended with {sshd.returncode}")
        try:
            with socket.create_connection((address, port), timeout=1):
                return
        except OSError:
            time.sleep(0.1)
    raise AssertionError(f"sshd on {address}:{port} does not listen")


class SiteHosts:
    """The sshd instances, the key and the drives of the test hosts, undone on exit."""

    def __init__(self, work, hosts):
        self.work = work
        self.hosts = hosts
        self.port = free_port(hosts[0][1])
        self.key = os.path.join(work, "client_key")
        self.sshds = {}
        self.tmpfs = None

    def __enter__(self):
        run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", self.key])
        host_key = os.path.join(self.work, "host_key")
        run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", host_key])
        authorized = os.path.join(self.work, "authorized_keys")
        shutil.copy(self.key + ".pub", authorized)
        # sshd's privilege separation needs its empty folder, which the openssh-server service
        # would otherwise make.
        os.makedirs("/run/sshd", mode=0o755, exist_ok=True)
        for name, address in self.hosts:
            config = os.path.join(self.work, f"sshd-{name}.conf")
            with open(config, "w") as out:
                out.write(
                    f"ListenAddress {address}:{self.port}\n"
                    f"HostKey {host_key}\n"
                    f"PidFile {self.work}/sshd-{name}.pid\n"
                    f"AuthorizedKeysFile {authorized}\n"
                    "PermitRootLogin prohibit-password\nPasswordAuthentication no\n"
                    "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\nPrintMotd no\n"
                    "MaxStartups 100\nSubsystem sftp /usr/lib/openssh/sftp-server\n"
                )
            log = open(os.path.join(self.work, f"sshd-{name}.log"), "w")
            sshd = subprocess.Popen(
                ["unshare", "--uts", "sh", "-c", 'hostname "$1" && exec /usr/sbin/sshd -D -e -f "$2"', "sh",
                 name, config],
                stdout=log, stderr=subprocess.STDOUT)
            self.sshds[name] = sshd
            wait_for_port(address, self.port, sshd)
        for name, address in self.hosts:
            answer = self.ssh(address, "hostname").stdout.strip()
            check(answer == name, f"the host at {address} is named {answer!r}, not {name}")
        return self

    def ssh(self, address, command):
        return run(["ssh", "-i", self.key, "-p", str(self.port), "-o", "StrictHostKeyChecking=no",
                    "-o", "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes", f"root@{address}", command])

    def drive(self, name):
        root = os.path.join(self.work, "drives", name)
        os.makedirs(root)
        if name == FAILING_HOST:
            run(["mount", "-t", "tmpfs", "-o", "size=16m", "fleet-small-drive", root])
            self.tmpfs = root
        return root

    def __exit__(self, *exc):
        for sshd in self.sshds.values():
            os.kill(sshd.pid, signal.SIGCONT)
            sshd.terminate()
            sshd.wait(timeout=10)
        if self.tmpfs:
            run(["umount", self.tmpfs])
        return False


def write_inventory(path, hosts, drives, every, host_vars=None):
    host_vars = host_vars or {}
    inventory = {"all": {"children": {"recorders": {
        "hosts": {name: dict({"ansible_host": address, "korvel_stt_drives": [drives[name]]}, **host_vars.get(name, {}))
                  for name, address in every},
        "vars": {
            "ansible_port": hosts.port,
            "ansible_user": "root",
            "ansible_ssh_private_key_file": hosts.key,
            "ansible_ssh_common_args": "-o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null "
                                       "-o ConnectTimeout=5",
            "ansible_python_interpreter": "/usr/bin/python3",
            "korvel_stt_become": False,
            "korvel_stt_seconds": SECONDS,
            "korvel_stt_cameras": 2,
            "korvel_stt_bitrate": 2048,
        }}}}}
    with open(path, "w") as out:
        json.dump(inventory, out, indent=1)


class RowTexts(html.parser.HTMLParser):
    """The text of each table row of a page."""

    def __init__(self):
        super().__init__()
        self.rows = []
        self.row = None
        self.text = []

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.row = []

    def handle_endtag(self, tag):
        if tag == "tr" and self.row is not None:
            self.rows.append(" ".join(" ".join(self.row).split()))
            self.row = None

    def handle_data(self, data):
        self.text.append(data)
        if self.row is not None:
            self.row.append(data)


class Site:
    """One site's work folder, inventory and playbook runs."""

    def __init__(self, arguments, work, hosts):
        self.arguments = arguments
        self.work = work
        self.hosts = hosts
        self.results = os.path.join(work, "results")
        self.inventory = os.path.join(work, "inventory.yml")
        self.environment = dict(os.environ, ANSIBLE_HOST_KEY_CHECKING="False", ANSIBLE_RETRY_FILES_ENABLED="False",
                                ANSIBLE_NOCOLOR="1",
                                # No connection outlives the run: the sessions of a kept master would
                                # hold the hosts' sshd processes after the test.
                                ANSIBLE_SSH_ARGS="-o ControlMaster=no", ANSIBLE_PIPELINING="True",
                                ANSIBLE_LOCAL_TEMP=os.path.join(work, "ansible-local"),
                                ANSIBLE_REMOTE_TEMP=os.path.join(work, "ansible-remote"),
                                ANSIBLE_ASYNC_DIR=os.path.join(work, "ansible-async"))
        self.remote = os.path.join(work, "remote")
        self.runs = 0

    def argv(self, extra=None, options=()):
        variables = {"korvel_stt_package": os.path.abspath(self.arguments.package),
                     "korvel_stt_results": self.results,
                     "korvel_stt_start_margin": START_MARGIN,
                     "korvel_stt_end_margin": END_MARGIN,
                     "korvel_stt_remote_folder": self.remote}
        variables.update(extra or {})
        return ["ansible-playbook", "-i", self.inventory, self.arguments.playbook, "-e", json.dumps(variables),
                *options]

    def play(self, extra=None, options=(), timeout=600):
        """Runs the playbook to its end: its exit code, seconds and new run folder."""
        self.runs += 1
        before = set(glob.glob(os.path.join(self.results, "*")))
        log_path = os.path.join(self.work, f"playbook-{self.runs}.log")
        begin = time.monotonic()
        with open(log_path, "w") as log:
            playbook = subprocess.run(self.argv(extra, options), stdout=log, stderr=subprocess.STDOUT,
                                      env=self.environment, timeout=timeout)
        elapsed = time.monotonic() - begin
        print(f"playbook {self.runs} ({' '.join(options) or 'whole site'}): {elapsed:.1f} s from start to "
              f"merged page, exit code {playbook.returncode}; log: {log_path}")
        folders = sorted(set(glob.glob(os.path.join(self.results, "*"))) - before)
        check(len(folders) == 1, f"the run left {folders} in {self.results}; log: {log_path}")
        return playbook.returncode, elapsed, folders[0]

    def launch(self, extra=None):
        """Starts the playbook in a session of its own, as a terminal would run it."""
        self.runs += 1
        log = open(os.path.join(self.work, f"playbook-{self.runs}.log"), "w")
        return subprocess.Popen(self.argv(extra), stdout=log, stderr=subprocess.STDOUT, env=self.environment,
                                start_new_session=True)

    def wait_for_launch(self, playbook, timeout=300):
        """The run folder once every test was launched (the common start is kept)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            check(playbook.poll() is None, f"the playbook ended with {playbook.returncode} before the tests ran")
            starts = glob.glob(os.path.join(self.results, "*", "start-at"))
            if starts:
                folder = os.path.dirname(starts[0])
                launched = glob.glob(os.path.join(self.remote, "*.pid"))
                guarded = os.path.exists(os.path.join(folder, "heartbeat"))
                if len(launched) == len(self.hosts) and guarded:
                    return folder
            time.sleep(0.2)
        raise AssertionError("the tests were not launched")


def site_json(run_folder):
    with open(os.path.join(run_folder, "site.json")) as f:
        return json.load(f)


def hosts_of(site):
    return {host["host"]: host for host in site.get("hosts", [])}


def page_of(run_folder):
    page = RowTexts()
    with open(os.path.join(run_folder, "site.html"), encoding="utf-8") as f:
        page.feed(f.read())
    return page


def test_processes(run_id):
    """The processes of tests launched for the run."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        if run_id.encode() in argv and any(a.endswith(b"korvel-stt") for a in argv):
            found.append((int(entry), b" ".join(argv).decode(errors="replace")))
    return found


def check_first_run(run_folder, playbook_status, old_started):
    started = datetime.datetime.fromtimestamp(int(open(os.path.join(run_folder, "start-at")).read()),
                                              datetime.timezone.utc)
    run_id = os.path.basename(run_folder)
    with open(os.path.join(run_folder, "merge-exit-code")) as f:
        merge_status = int(f.read())
    check(merge_status == 3, f"the merge's exit code is {merge_status}, not 3 (a host missing)")
    check(playbook_status != 0, "the playbook succeeded although the site is not ready")

    fetched = sorted(os.path.basename(p) for p in glob.glob(os.path.join(run_folder, "hosts", "*")))
    expected = sorted(f"{name}.{kind}" for name, _ in HOSTS if name != REFUSED_HOST for kind in ("json", "html"))
    check(fetched == expected, f"fetched {fetched}, expected {expected} (never the refused host's old report)")

    for name in ["fleet-a", FAILING_HOST]:
        with open(os.path.join(run_folder, "hosts", f"{name}.json")) as f:
            report = json.load(f)
        check(report.get("host") == name, f"{name}.json names the host {report.get('host')!r}")
        check(report.get("runId") == run_id, f"{name}.json names the run {report.get('runId')!r}, not {run_id}")
        if name == FAILING_HOST:
            check("validationFailure" in report, f"{name}: the small tmpfs did not fail its validation")
        else:
            at = datetime.datetime.fromisoformat(report["startedAt"])
            offset = (at - started).total_seconds()
            check(0 <= offset <= 1.0, f"{name}'s timed phase started {offset:.3f} s from the common start {started}")

    page = page_of(run_folder)
    text = " ".join(" ".join(page.text).split())
    check("Site ready" not in text, "the site page says the site is ready")
    check(old_started not in text, f"the site page shows the old report of {REFUSED_HOST} ({old_started})")
    site = site_json(run_folder)
    check(site.get("ready") is False, f"the site JSON says ready: {site.get('verdict')}")
    check(site.get("verdict") == "1 host, 1 drive with a problem; 2 hosts not tested", f"site verdict {site.get('verdict')!r}")
    hosts = hosts_of(site)
    verdicts = {name: host["verdict"] for name, host in hosts.items()}
    expected = {"fleet-a": "OK", REFUSED_HOST: "not tested", FAILING_HOST: "Problem", SILENT_HOST[0]: "not tested"}
    check(verdicts == expected, f"the site JSON's hosts are {verdicts}, not {expected}")
    refused = hosts[REFUSED_HOST].get("notTestedReason", "")
    check(refused.startswith("refused its arguments (exit code 2): ") and "--fill" in refused,
          f"{REFUSED_HOST}'s reason is {refused!r}, not its test's own line")
    silent = hosts[SILENT_HOST[0]].get("notTestedReason", "")
    check(silent.startswith("unreachable"), f"{SILENT_HOST[0]}'s reason is {silent!r}")
    for name, reason in [(REFUSED_HOST, refused), (SILENT_HOST[0], silent)]:
        rows = [row for row in page.rows if name in row.split()]
        check(rows and all("Not tested" in row and reason.split(":")[0] in row for row in rows),
              f"{name} is not 'Not tested' with its reason on the site page: {rows}")
    return run_id


def check_rerun(run_folder, playbook_status, first_run):
    run_id = os.path.basename(run_folder)
    fetched = sorted(os.path.basename(p) for p in glob.glob(os.path.join(run_folder, "hosts", "*")))
    check(fetched == [f"{REFUSED_HOST}.html", f"{REFUSED_HOST}.json"], f"the re-run fetched {fetched}")
    check(playbook_status != 0, "the re-run succeeded although a host is still not tested")
    site = site_json(run_folder)
    hosts = hosts_of(site)
    expected = {"fleet-a": ("OK", first_run), REFUSED_HOST: ("OK", run_id), FAILING_HOST: ("Problem", first_run),
                SILENT_HOST[0]: ("not tested", None)}
    found = {name: (host["verdict"], host.get("runId")) for name, host in hosts.items()}
    check(found == expected, f"the merged site's hosts are {found}, not {expected}")
    check(site.get("verdict") == "1 host, 1 drive with a problem; 1 host not tested", f"site verdict {site.get('verdict')!r}")
    page = page_of(run_folder)
    for name, (verdict, run_of) in expected.items():
        if run_of is None:
            continue
        rows = [row for row in page.rows if name in row.split()]
        mark = run_of + (" (earlier run)" if run_of == first_run else "")
        check(rows and all(mark in row for row in rows), f"{name}'s rows do not name its run {mark}: {rows}")


def check_clean(site, drives):
    """clean.yml removes each tested host's KorvelRecordingTest and leaves the rest of its drive."""
    tested = [name for name, _ in HOSTS if os.path.isdir(os.path.join(drives[name], "KorvelRecordingTest"))]
    check(tested, "no host's drive holds test data after the run")
    for name, _ in HOSTS:
        with open(os.path.join(drives[name], "recording.mkv"), "w") as out:
            out.write("a recording of the drive's own")
    with open(os.path.join(site.work, "clean.log"), "w") as log:
        clean = subprocess.run(["ansible-playbook", "-i", site.inventory, site.arguments.clean_playbook], stdout=log,
                               stderr=subprocess.STDOUT, env=site.environment, timeout=300)
    check(clean.returncode == 0, f"clean.yml ended with {clean.returncode}; log: {site.work}/clean.log")
    for name, _ in HOSTS:
        left = sorted(os.listdir(drives[name]))
        check(left == ["recording.mkv"], f"{name}'s drive holds {left} after clean.yml, not only recording.mkv")
    print(f"clean.yml removed the test data of {tested}")


def old_report(program, work):
    """A report of an earlier run on this machine, as a host would keep it, and its start's text."""
    drive = os.path.join(work, "old-drive")
    os.makedirs(drive)
    path = os.path.join(work, "old.json")
    subprocess.run([program, "throughput", "--drive", drive + ",cameras=1,bitrate=512", "--seconds", "1",
                    "--run-id", "an-earlier-run", "--json", path], capture_output=True, timeout=120)
    shutil.rmtree(drive)
    with open(path) as f:
        return path, json.load(f)["startedAt"]


def case_site(arguments, work):
    every = HOSTS + [SILENT_HOST]
    with SiteHosts(work, HOSTS) as hosts:
        site = Site(arguments, work, HOSTS)
        drives = {name: hosts.drive(name) for name, _ in every}
        old, old_started = old_report(arguments.program, work)
        os.makedirs(site.remote)
        for host in HOSTS:
            shutil.copy(old, os.path.join(site.remote, f"{host[0]}.json"))
        refused = {REFUSED_HOST: {"korvel_stt_arguments": ["--fill", "999"]}}
        write_inventory(site.inventory, hosts, drives, every, refused)
        status, _, first = site.play()
        first_run = check_first_run(first, status, old_started)
        print(f"first run {first_run}: {REFUSED_HOST} not tested with its own line; site page: {first}/site.html")

        write_inventory(site.inventory, hosts, drives, every)
        status, _, again = site.play({"korvel_stt_earlier_runs": [first_run]}, ["--limit", REFUSED_HOST])
        check_rerun(again, status, first_run)
        print(f"re-run {os.path.basename(again)} merged with {first_run}; site page: {again}/site.html")
        check_clean(site, drives)


def case_hung(arguments, work):
    pair = HOSTS[:2]
    with SiteHosts(work, pair) as hosts:
        site = Site(arguments, work, pair)
        drives = {name: hosts.drive(name) for name, _ in pair}
        write_inventory(site.inventory, hosts, drives, pair)
        begin = time.monotonic()
        playbook = site.launch()
        folder = site.wait_for_launch(playbook)
        hung = hosts.sshds[pair[0][0]]
        os.kill(hung.pid, signal.SIGSTOP)
        # The host's limit: the start margin, the test and the end margin from its launch.
        bound = START_MARGIN + SECONDS + END_MARGIN + 120
        try:
            status = playbook.wait(timeout=bound)
        except subprocess.TimeoutExpired:
            os.killpg(playbook.pid, signal.SIGKILL)
            raise AssertionError(f"the playbook still waits on the hung host after {bound} s")
        finally:
            os.kill(hung.pid, signal.SIGCONT)
        elapsed = time.monotonic() - begin
        print(f"hung host: the playbook ended after {elapsed:.1f} s with exit code {status}")
        check(status != 0, "the playbook succeeded with a hung host")
        hosts_found = hosts_of(site_json(folder))
        reason = hosts_found[pair[0][0]].get("notTestedReason", "")
        check(hosts_found[pair[0][0]]["verdict"] == "not tested" and reason.startswith("no answer for "),
              f"the hung host is {hosts_found[pair[0][0]]}")
        check(hosts_found[pair[1][0]]["verdict"] == "OK", f"the other host is {hosts_found[pair[1][0]]}")


def case_interrupt(arguments, work):
    pair = HOSTS[:2]
    with SiteHosts(work, pair) as hosts:
        site = Site(arguments, work, pair)
        drives = {name: hosts.drive(name) for name, _ in pair}
        write_inventory(site.inventory, hosts, drives, pair)
        playbook = site.launch({"korvel_stt_seconds": 300, "korvel_stt_guard_seconds": 20})
        folder = site.wait_for_launch(playbook)
        run_id = os.path.basename(folder)
        deadline = time.monotonic() + 60
        while not test_processes(run_id) and time.monotonic() < deadline:
            time.sleep(0.2)
        check(test_processes(run_id), "no test of the run is running")
        os.killpg(playbook.pid, signal.SIGINT)
        status = playbook.wait(timeout=60)
        check(status != 0, f"the interrupted playbook ended with {status}")
        # The tests would run 300 s and more; the guard stops them once the heartbeat of the
        # playbook's wait is older than its 20 s.
        deadline = time.monotonic() + 120
        while test_processes(run_id) and time.monotonic() < deadline:
            time.sleep(0.5)
        left = test_processes(run_id)
        check(not left, f"tests left running after Ctrl-C: {left}; stop log: {folder}/stop.log")
        print(f"Ctrl-C: the playbook ended with {status}, and no test of run {run_id} runs")


def case_scale(arguments, work):
    with SiteHosts(work, MANY_HOSTS) as hosts:
        site = Site(arguments, work, MANY_HOSTS)
        drives = {name: hosts.drive(name) for name, _ in MANY_HOSTS}
        write_inventory(site.inventory, hosts, drives, MANY_HOSTS)
        # The default forks, as an installer would run it.
        site.environment.pop("ANSIBLE_FORKS", None)
        status, elapsed, folder = site.play()
        site_report = site_json(folder)
        verdicts = {name: host["verdict"] for name, host in hosts_of(site_report).items()}
        check(status == 0 and site_report.get("ready") is True,
              f"{len(MANY_HOSTS)} hosts: exit code {status}, {site_report.get('verdict')}: {verdicts}")
        print(f"{len(MANY_HOSTS)} hosts: all tested, site ready, {elapsed:.1f} s from playbook start to merged page")


CASES = {"site": case_site, "hung": case_hung, "interrupt": case_interrupt, "scale": case_scale}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the korvel-stt of this build")
    parser.add_argument("--package", required=True, help="the .deb the test build made")
    parser.add_argument("--playbook", required=True)
    parser.add_argument("--clean-playbook", required=True)
    parser.add_argument("--work", required=True, help="a folder of the test's own, emptied first")
    parser.add_argument("--case", choices=sorted(CASES), default="site")
    arguments = parser.parse_args()

    skip_unless_possible(arguments.program)
    check(os.path.isfile(arguments.package), f"no package at {arguments.package}")
    work = os.path.join(os.path.abspath(arguments.work), arguments.case)
    # A run that was killed may have left the small drive mounted.
    subprocess.run(["umount", os.path.join(work, "drives", FAILING_HOST)], capture_output=True)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    was_installed = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "korvel-stt"], capture_output=True,
                                   text=True).stdout.endswith(" installed")
    try:
        CASES[arguments.case](arguments, work)
    finally:
        for folder in glob.glob(os.path.join(work, "drives", "*", "KorvelRecordingTest")):
            shutil.rmtree(folder, ignore_errors=True)
        if not was_installed:
            subprocess.run(["dpkg", "-r", "korvel-stt"], capture_output=True)


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        print(f"FAILED: {failure}")
        sys.exit(1)
