#!/usr/bin/env python3
"""A site of three recording servers tested in one command, end to end.

Three test hosts are sshd instances on 127.0.0.2 to 127.0.0.4, each in a UTS namespace of its
own with its own host name, reached with a key made for the run; a fourth host of the inventory
(127.0.0.5) has nothing listening. The playbook deploy/ansible/site.yml installs the package the
test build made, runs a 5-second test on every host with one common start (the drive of one host
is a small tmpfs, so its validation fails) and merges the reports. The site page must list the
three hosts, the failing one as Problem and the fourth as not tested; the timed phases must have
started within one second of each other, at the common start; and the merge's exit code must say
that a host is missing. Then deploy/ansible/clean.yml must remove every host's test data and
nothing beside it, passing over the host that does not answer.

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
import socket
import subprocess
import sys
import time

SKIPPED = 77
HOSTS = [("fleet-a", "127.0.0.2"), ("fleet-b", "127.0.0.3"), ("fleet-c", "127.0.0.4")]
SILENT_HOST = ("fleet-d", "127.0.0.5")
FAILING_HOST = "fleet-c"
SECONDS = 5
# Every host's validation and the launch of its test, on a machine as busy as a CI run's.
START_MARGIN = 45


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

    def __init__(self, work):
        self.work = work
        self.port = free_port(HOSTS[0][1])
        self.key = os.path.join(work, "client_key")
        self.sshds = []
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
        for name, address in HOSTS:
            config = os.path.join(self.work, f"sshd-{name}.conf")
            with open(config, "w") as out:
                out.write(
                    f"ListenAddress {address}:{self.port}\n"
                    f"HostKey {host_key}\n"
                    f"PidFile {self.work}/sshd-{name}.pid\n"
                    f"AuthorizedKeysFile {authorized}\n"
                    "PermitRootLogin prohibit-password\nPasswordAuthentication no\n"
                    "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\nPrintMotd no\n"
                    "Subsystem sftp /usr/lib/openssh/sftp-server\n"
                )
            log = open(os.path.join(self.work, f"sshd-{name}.log"), "w")
            sshd = subprocess.Popen(
                ["unshare", "--uts", "sh", "-c", 'hostname "$1" && exec /usr/sbin/sshd -D -e -f "$2"', "sh",
                 name, config],
                stdout=log, stderr=subprocess.STDOUT)
            self.sshds.append(sshd)
            wait_for_port(address, self.port, sshd)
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
        for sshd in self.sshds:
            sshd.terminate()
            sshd.wait(timeout=10)
        if self.tmpfs:
            run(["umount", self.tmpfs])
        return False


def write_inventory(path, hosts, drives):
    every = HOSTS + [SILENT_HOST]
    inventory = {"all": {"children": {"recorders": {
        "hosts": {name: {"ansible_host": address, "korvel_stt_drives": [drives[name]]} for name, address in every},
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


def check_site(run_folder, playbook_status):
    started = datetime.datetime.strptime(os.path.basename(run_folder), "%Y%m%dT%H%M%SZ").replace(
        tzinfo=datetime.timezone.utc)

    with open(os.path.join(run_folder, "merge-exit-code")) as f:
        merge_status = int(f.read())
    check(merge_status == 3, f"the merge's exit code is {merge_status}, not 3 (a host missing)")
    check(playbook_status != 0, "the playbook succeeded although the site is not ready")

    fetched = sorted(os.path.basename(p) for p in glob.glob(os.path.join(run_folder, "hosts", "*")))
    expected = sorted(f"{name}.{kind}" for name, _ in HOSTS for kind in ("json", "html"))
    check(fetched == expected, f"fetched {fetched}, expected {expected}")

    timed_starts = {}
    for name, _ in HOSTS:
        with open(os.path.join(run_folder, "hosts", f"{name}.json")) as f:
            report = json.load(f)
        check(report.get("host") == name, f"{name}.json names the host {report.get('host')!r}")
        if name == FAILING_HOST:
            check("validationFailure" in report, f"{name}: the small tmpfs did not fail its validation")
        if report.get("drives"):
            timed_starts[name] = datetime.datetime.fromisoformat(report["startedAt"])
    check(sorted(timed_starts) == ["fleet-a", "fleet-b"] or sorted(timed_starts) == [n for n, _ in HOSTS],
          f"timed phases ran on {sorted(timed_starts)}")
    spread = (max(timed_starts.values()) - min(timed_starts.values())).total_seconds()
    check(spread <= 1.0, f"the timed phases started {spread:.3f} s apart: {timed_starts}")
    for name, at in timed_starts.items():
        offset = (at - started).total_seconds()
        check(0 <= offset <= 1.0, f"{name}'s timed phase started {offset:.3f} s from the common start {started}")

    page = RowTexts()
    with open(os.path.join(run_folder, "site.html"), encoding="utf-8") as f:
        page.feed(f.read())
    text = " ".join(" ".join(page.text).split())
    check("Site ready" not in text, "the site page says the site is ready")
    for name, verdict in [("fleet-a", "OK"), ("fleet-b", "OK"), (FAILING_HOST, "Problem"), (SILENT_HOST[0], "Not tested")]:
        rows = [row for row in page.rows if name in row.split()]
        check(rows, f"the site page has no table row for {name}")
        check(all(verdict in row for row in rows), f"{name} is not {verdict!r} on the site page: {rows}")
        if verdict == "OK":
            check(not any("Problem" in row or "Not tested" in row for row in rows), f"{name}: {rows}")
    with open(os.path.join(run_folder, "site.json")) as f:
        site = json.load(f)
    check(site.get("ready") is False, f"the site JSON says ready: {site.get('verdict')}")
    check(site.get("verdict") == "1 host, 1 drive with a problem; 1 host not tested", f"site verdict {site.get('verdict')!r}")
    verdicts = {host["host"]: host["verdict"] for host in site.get("hosts", [])}
    expected = {"fleet-a": "OK", "fleet-b": "OK", FAILING_HOST: "Problem", SILENT_HOST[0]: "not tested"}
    check(verdicts == expected, f"the site JSON's hosts are {verdicts}, not {expected}")


def check_clean(playbook, inventory, environment, work, drives):
    """clean.yml removes each tested host's KorvelRecordingTest and leaves the rest of its drive."""
    tested = [name for name, _ in HOSTS if os.path.isdir(os.path.join(drives[name], "KorvelRecordingTest"))]
    check(tested, "no host's drive holds test data after the run")
    for name, _ in HOSTS:
        with open(os.path.join(drives[name], "recording.mkv"), "w") as out:
            out.write("a recording of the drive's own")
    with open(os.path.join(work, "clean.log"), "w") as log:
        clean = subprocess.run(["ansible-playbook", "-i", inventory, playbook], stdout=log, stderr=subprocess.STDOUT,
                               env=environment, timeout=300)
    check(clean.returncode == 0, f"clean.yml ended with {clean.returncode}; log: {work}/clean.log")
    for name, _ in HOSTS:
        left = sorted(os.listdir(drives[name]))
        check(left == ["recording.mkv"], f"{name}'s drive holds {left} after clean.yml, not only recording.mkv")
    print(f"clean.yml removed the test data of {tested}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the korvel-stt of this build")
    parser.add_argument("--package", required=True, help="the .deb the test build made")
    parser.add_argument("--playbook", required=True)
    parser.add_argument("--clean-playbook", required=True)
    parser.add_argument("--work", required=True, help="a folder of the test's own, emptied first")
    arguments = parser.parse_args()

    skip_unless_possible(arguments.program)
    check(os.path.isfile(arguments.package), f"no package at {arguments.package}")
    work = os.path.abspath(arguments.work)
    # A run that was killed may have left the small drive mounted.
    subprocess.run(["umount", os.path.join(work, "drives", FAILING_HOST)], capture_output=True)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    was_installed = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "korvel-stt"], capture_output=True,
                                   text=True).stdout.endswith(" installed")

    try:
        with SiteHosts(work) as hosts:
            for name, address in HOSTS:
                answer = hosts.ssh(address, "hostname").stdout.strip()
                check(answer == name, f"the host at {address} is named {answer!r}, not {name}")
            drives = {name: hosts.drive(name) for name, _ in HOSTS + [SILENT_HOST]}
            inventory = os.path.join(work, "inventory.yml")
            write_inventory(inventory, hosts, drives)
            results = os.path.join(work, "results")
            environment = dict(os.environ, ANSIBLE_HOST_KEY_CHECKING="False", ANSIBLE_RETRY_FILES_ENABLED="False",
                               ANSIBLE_NOCOLOR="1", ANSIBLE_FORKS="10",
                               # No connection outlives the run: the sessions of a kept master would
                               # hold the hosts' sshd processes after the test.
                               ANSIBLE_SSH_ARGS="-o ControlMaster=no", ANSIBLE_PIPELINING="True",
                               ANSIBLE_LOCAL_TEMP=os.path.join(work, "ansible-local"),
                               ANSIBLE_REMOTE_TEMP=os.path.join(work, "ansible-remote"),
                               ANSIBLE_ASYNC_DIR=os.path.join(work, "ansible-async"))
            begin = time.monotonic()
            with open(os.path.join(work, "playbook.log"), "w") as log:
                playbook = subprocess.run(
                    ["ansible-playbook", "-i", inventory, arguments.playbook,
                     "-e", json.dumps({"korvel_stt_package": os.path.abspath(arguments.package),
                                       "korvel_stt_results": results,
                                       "korvel_stt_start_margin": START_MARGIN,
                                       "korvel_stt_remote_folder": os.path.join(work, "remote")})],
                    stdout=log, stderr=subprocess.STDOUT, env=environment, timeout=600)
            elapsed = time.monotonic() - begin
            print(f"playbook start to merged page: {elapsed:.1f} s (exit code {playbook.returncode}); "
                  f"log: {work}/playbook.log")
            folders = glob.glob(os.path.join(results, "*"))
            check(len(folders) == 1, f"the run left {folders} in {results}")
            check_site(folders[0], playbook.returncode)
            print(f"site page: {folders[0]}/site.html")
            check_clean(arguments.clean_playbook, inventory, environment, work, drives)
    finally:
        for name, _ in HOSTS:
            shutil.rmtree(os.path.join(work, "drives", name, "KorvelRecordingTest"), ignore_errors=True)
        if not was_installed:
            subprocess.run(["dpkg", "-r", "korvel-stt"], capture_output=True)


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        print(f"FAILED: {failure}")
        sys.exit(1)
