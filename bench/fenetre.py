#!/usr/bin/env python3
"""Window start to its first bridge call, against WebKitGTK's own bare browser on the same page.

    xvfb-run -a -s "-screen 0 1280x900x24" python3 bench/fenetre.py [rounds]

Each round, in alternating order:
  - our window: `domelia --port-local P` starts (program, store, server, window) and is timed from
    its start until the page's first `POST /api/...` reaches port P;
  - MiniBrowser (shipped with libwebkit2gtk-4.1-0): a `domelia --navigateur` already serving the
    same embedded page on port Q; MiniBrowser is timed from its start until the page's first
    `POST /api/...` reaches port Q.
The request is seen on the loopback interface itself (a raw packet socket, root only), so neither
program is changed or slowed for the measure. Every start gets fresh folders (no warm cache).
Prints each round, the medians and their ratio (window / MiniBrowser).
"""
import os
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

RACINE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOMELIA = os.path.join(RACINE, "build", "cpp", "host", "domelia")


def minibrowser():
    sortie = subprocess.run(["dpkg", "-L", "libwebkit2gtk-4.1-0"], capture_output=True, text=True).stdout
    for ligne in sortie.splitlines():
        if ligne.endswith("/MiniBrowser"):
            return ligne
    sys.exit("MiniBrowser introuvable : apt-get install libwebkit2gtk-4.1-0")


def port_libre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Guetteur:
    """Notes the instant the first bridge request (POST /api/) reaches a given loopback port."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.ntohs(0x0003))
        self.sock.bind(("lo", 0))
        self.port = None
        self.vu = threading.Event()
        self.instant = None
        threading.Thread(target=self._lire, daemon=True).start()

    def guetter(self, port):
        self.vu.clear()
        self.instant = None
        self.port = port

    def _lire(self):
        while True:
            trame, info = self.sock.recvfrom(65535)
            if info[2] == socket.PACKET_OUTGOING or len(trame) < 54 or self.port is None:
                continue  # loopback shows each packet twice: keep the incoming copy
            if struct.unpack("!H", trame[12:14])[0] != 0x0800:
                continue
            ip = trame[14:]
            entete_ip = (ip[0] & 0x0F) * 4
            if ip[9] != 6:
                continue
            tcp = ip[entete_ip:]
            if struct.unpack("!H", tcp[2:4])[0] != self.port:
                continue
            donnees = tcp[(tcp[12] >> 4) * 4:]
            if donnees.startswith(b"POST /api/") and not self.vu.is_set():
                self.instant = time.monotonic()
                self.vu.set()


def environnement(dossier):
    env = dict(os.environ)
    for nom, sous in (("HOME", "maison"), ("XDG_DATA_HOME", "donnees"), ("XDG_CACHE_HOME", "cache"),
                      ("XDG_CONFIG_HOME", "config")):
        env[nom] = os.path.join(dossier, sous)
        os.makedirs(env[nom], exist_ok=True)
    return env


def arreter(processus, sig=signal.SIGINT):
    if processus.poll() is None:
        processus.send_signal(sig)
        try:
            processus.wait(10)
        except subprocess.TimeoutExpired:
            processus.kill()
            processus.wait()


def notre_fenetre(guetteur):
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as dossier:
        port = port_libre()
        guetteur.guetter(port)
        debut = time.monotonic()
        p = subprocess.Popen([DOMELIA, "--donnees", os.path.join(dossier, "d"), "--port-local", str(port)],
                             env=environnement(dossier), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ok = guetteur.vu.wait(60)
        arreter(p)
        if not ok:
            sys.exit("la fenêtre n'a fait aucun appel au pont en 60 s")
        return guetteur.instant - debut


def mini_browser(guetteur, programme):
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as dossier:
        port = port_libre()
        serveur = subprocess.Popen([DOMELIA, "--navigateur", "--donnees", os.path.join(dossier, "d"), "--port-local",
                                    str(port)], env=environnement(dossier), stdout=subprocess.PIPE, text=True)
        ligne = serveur.stdout.readline().strip()
        if not ligne.startswith("Ouvrez "):
            arreter(serveur)
            sys.exit("le serveur n'a pas donné son adresse")
        guetteur.guetter(port)
        navigateur_env = environnement(os.path.join(dossier, "navigateur"))
        debut = time.monotonic()
        p = subprocess.Popen([programme, ligne[len("Ouvrez "):]], env=navigateur_env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        ok = guetteur.vu.wait(60)
        arreter(p, signal.SIGTERM)
        arreter(serveur)
        if not ok:
            sys.exit("MiniBrowser n'a fait aucun appel au pont en 60 s")
        return guetteur.instant - debut


def main():
    tours = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    if not os.environ.get("DISPLAY"):
        sys.exit('Sans écran : xvfb-run -a -s "-screen 0 1280x900x24" python3 bench/fenetre.py')
    programme = minibrowser()
    guetteur = Guetteur()
    fenetre, mini = [], []
    for tour in range(tours):
        ordre = [("fenetre", lambda: notre_fenetre(guetteur)), ("mini", lambda: mini_browser(guetteur, programme))]
        if tour % 2:
            ordre.reverse()
        for nom, mesurer in ordre:
            (fenetre if nom == "fenetre" else mini).append(mesurer())
        print(f"tour {tour + 1}: fenêtre {fenetre[-1] * 1000:.0f} ms, MiniBrowser {mini[-1] * 1000:.0f} ms", flush=True)
    f, m = statistics.median(fenetre), statistics.median(mini)
    print(f"médianes : fenêtre {f * 1000:.0f} ms, MiniBrowser {m * 1000:.0f} ms, rapport {f / m:.2f}")


if __name__ == "__main__":
    main()
