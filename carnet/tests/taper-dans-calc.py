#!/usr/bin/python3
# Types texts into cells of a workbook as the angler would in LibreOffice
# Calc: each cell selected, then the text entered through the same command
# the keyboard's Enter goes through (.uno:EnterString), so that Calc applies
# the cell's format to it; a setString would store text whatever the format.
# Usage: taper-dans-calc.py PROFIL CLASSEUR CELLULE=TEXTE...
import os
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue


def propriete(nom, valeur):
    p = PropertyValue()
    p.Name = nom
    p.Value = valeur
    return p


def main():
    profil, classeur, saisies = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3:]
    tube = "gravolin%d" % os.getpid()
    calc = subprocess.Popen(["soffice", "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.abspath(profil)),
                             "--headless", "--norestore", "--nologo", "--accept=pipe,name=%s;urp;" % tube],
                            stdin=subprocess.DEVNULL)
    try:
        local = uno.getComponentContext()
        resolveur = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        contexte = None
        for _ in range(240):
            try:
                contexte = resolveur.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % tube)
                break
            except Exception:
                if calc.poll() is not None:
                    sys.exit("soffice s'est arrêté (statut %d)" % calc.returncode)
                time.sleep(0.5)
        if contexte is None:
            sys.exit("soffice ne répond pas")
        gestion = contexte.ServiceManager
        bureau = gestion.createInstanceWithContext("com.sun.star.frame.Desktop", contexte)
        envoi = gestion.createInstanceWithContext("com.sun.star.frame.DispatchHelper", contexte)
        document = bureau.loadComponentFromURL(uno.systemPathToFileUrl(classeur), "_blank", 0,
                                               (propriete("Hidden", True),))
        cadre = document.getCurrentController().getFrame()
        for saisie in saisies:
            cellule, texte = saisie.split("=", 1)
            envoi.executeDispatch(cadre, ".uno:GoToCell", "", 0, (propriete("ToPoint", cellule),))
            envoi.executeDispatch(cadre, ".uno:EnterString", "", 0, (propriete("StringName", texte),))
        document.store()
        try:
            document.close(True)
            bureau.terminate()
        except Exception:
            pass  # the file is saved; the bridge may go with the office
    finally:
        try:
            calc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            calc.kill()
            calc.wait()


main()
