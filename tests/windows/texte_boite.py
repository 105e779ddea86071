#!/usr/bin/env python3
"""Prints the text of the box (an alert or dialog) that process PID shows,
as the accessibility bus gives it: its labels, one a line. Waits up to
SECONDS (default 10) for one; exits 1 if none came.
Usage: texte_boite.py PID [SECONDS]"""
import sys
import time

import pyatspi


def labels(objet, textes, profondeur=0):
    if objet is None or profondeur > 20:
        return
    try:
        role = objet.getRole()
        if role == pyatspi.ROLE_LABEL and objet.name:
            textes.append(objet.name)
        enfants = [objet.getChildAtIndex(i) for i in range(objet.childCount)]
    except Exception:  # an object gone meanwhile
        return
    for enfant in enfants:
        labels(enfant, textes, profondeur + 1)


def boite(pid):
    for application in pyatspi.Registry.getDesktop(0):
        try:
            if application is None or application.get_process_id() != pid:
                continue
            fenetres = [application.getChildAtIndex(i) for i in range(application.childCount)]
        except Exception:
            continue
        for fenetre in fenetres:
            try:
                if fenetre is not None and fenetre.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG):
                    textes = []
                    labels(fenetre, textes)
                    if textes:
                        return "\n".join(textes)
            except Exception:
                continue
    return None


def main():
    pid = int(sys.argv[1])
    limite = time.monotonic() + (float(sys.argv[2]) if len(sys.argv) > 2 else 10.0)
    while time.monotonic() < limite:
        texte = boite(pid)
        if texte:
            print(texte)
            return 0
        time.sleep(0.2)
    return 1


if __name__ == "__main__":
    sys.exit(main())
