#!/usr/bin/python3
"""The README's recipes for the angler, run as he would type them.

Every command of a ```sh block under « Pour le pêcheur » runs, in order,
against a scratch logbook in a private home (HOME and the XDG folders point
into a temporary folder: nothing on the machine changes), and what the recipe
promises is checked by the command's verb: the file an export writes holds
the entries, a trial replacement changes nothing, a replacement brings the
edited sheet back, the search finds the entry, the version restored is the
one listed under its number, the recovery copy waiting is listed. Between the
export and the replacement, the test edits the sheet as the angler would in
his spreadsheet.

Then every button the pages cite (in bold: **« X »** in the README,
\\fB« X »\\fR in the manual pages) must be a label of the window program,
and both manual pages must read without a warning from man and groff.

Usage: recettes.py SOURCES GRAVOLIN_CARNET
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
import zipfile

SOURCES, CARNET_BIN = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
fautes = []


def faute(texte):
    fautes.append(texte)
    print("ÉCHEC : " + texte, file=sys.stderr)


# Three outings; « brochet » is in the second only, « Annecy » is what the
# spreadsheet edit changes.
GRAINE = ("\ufeffDate;Taux d'alcool;Résultats;Lieu;Météo\r\n"
          "12/06/2026;0,2;3 truites;Annecy;Soleil\r\n"
          "13/06/2026;0,4;\"Un brochet\r\nde 80 cm\";Étang de Berre;Vent\r\n"
          "14/06/2026;0;;Lac du Bourget;Pluie\r\n")
LIEUX = ["Annecy", "Étang de Berre", "Lac du Bourget"]
AVANT, APRES = "Annecy", "Annecy (74)"


def recettes(readme):
    """(recipe title, command line) for each command under « Pour le pêcheur »."""
    trouvees, titre, dedans, bloc = [], None, False, False
    for ligne in readme.splitlines():
        if ligne.startswith("## "):
            dedans = ligne.strip() == "## Pour le pêcheur"
            continue
        if not dedans:
            continue
        if ligne.startswith("### "):
            titre = ligne[4:].strip()
            continue
        nette = ligne.strip()
        if nette.startswith("```"):
            bloc = not bloc and nette[3:].strip() == "sh"
            continue
        if bloc and nette and not nette.startswith("#"):
            trouvees.append((titre, nette))
    return trouvees


def maison(racine):
    env = dict(os.environ)
    for nom, dossier in (("HOME", "maison"), ("XDG_DATA_HOME", "maison/.local/share"),
                         ("XDG_STATE_HOME", "maison/.local/state"), ("XDG_CONFIG_HOME", "maison/.config"),
                         ("XDG_CACHE_HOME", "maison/.cache")):
        chemin = os.path.join(racine, dossier)
        os.makedirs(chemin, mode=0o700, exist_ok=True)
        env[nom] = chemin
    env["LANG"] = env["LC_ALL"] = "C.UTF-8"
    return env


def lancer(arguments, env, cwd):
    return subprocess.run(arguments, env=env, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=120)


def contenu_tableur(chemin):
    with zipfile.ZipFile(chemin) as classeur:
        nom = "content.xml" if "content.xml" in classeur.namelist() else "xl/worksheets/sheet1.xml"
        return classeur.read(nom).decode("utf-8")


def retoucher_tableur(chemin):
    """What the angler does in LibreOffice: one place corrected, saved in place."""
    with zipfile.ZipFile(chemin) as ancien:
        parties = [(info, ancien.read(info.filename)) for info in ancien.infolist()]
    with zipfile.ZipFile(chemin + ".neuf", "w") as neuf:
        for info, octets in parties:
            if info.filename in ("content.xml", "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"):
                octets = octets.replace(b">" + AVANT.encode() + b"<", b">" + APRES.encode() + b"<")
            neuf.writestr(info, octets)
    os.replace(chemin + ".neuf", chemin)


def verifier_recettes(racine):
    env = maison(racine)
    travail = os.path.join(env["HOME"], "Documents")
    os.makedirs(travail)
    carnet = os.path.join(env["XDG_DATA_HOME"], "gravolin", "peche.adr")

    graine = os.path.join(racine, "graine.csv")
    with open(graine, "w", encoding="utf-8", newline="") as f:
        f.write(GRAINE)
    if lancer([CARNET_BIN, "importer", graine], env, travail).returncode != 0 or not os.path.exists(carnet):
        faute("le carnet de départ n'a pas pu être écrit")
        return
    # A recovery copy left by a failed save, waiting for the next opening.
    secours = os.path.join(env["XDG_STATE_HOME"], "gravolin", "secours")
    os.makedirs(secours)
    copie = os.path.join(secours, "peche-2026-12-01-080000.adr")
    shutil.copyfile(carnet, copie)
    with open(copie + ".origine", "w") as f:
        f.write("carnet=" + urllib.parse.quote(carnet) + "\nxxh3-128=\n")

    def lire_carnet():
        with open(carnet, "rb") as f:
            return f.read()

    listees, exports, verbes = {}, {}, set()
    for titre, ligne in recettes(open(os.path.join(SOURCES, "README.md"), encoding="utf-8").read()):
        mots = shlex.split(ligne)
        dit = f"« {titre} » : {ligne}"
        if not mots or mots[0] != "gravolin-carnet" or len(mots) < 2:
            faute(f"{dit} : une recette ne donne que des commandes gravolin-carnet")
            continue
        verbe, options = mots[1], mots[2:]
        verbes.add(verbe)
        avant = lire_carnet()
        if verbe == "importer" and "--remplacer" in options and "--essai" not in options:
            options.append("--oui")  # the angler answers « o » on his terminal
        fait = lancer([CARNET_BIN, verbe] + options, env, travail)
        if fait.returncode != 0:
            faute(f"{dit} : statut {fait.returncode}\n{fait.stdout}{fait.stderr}")
            continue
        fichier = next((options[i + 1] for i, o in enumerate(options[:-1]) if o in ("--sortie", "-o")), None)
        if verbe == "exporter":
            chemin = os.path.join(travail, fichier or "")
            if not fichier or not os.path.isfile(chemin):
                faute(f"{dit} : aucun fichier écrit")
                continue
            texte = contenu_tableur(chemin) if zipfile.is_zipfile(chemin) else open(chemin, encoding="utf-8-sig").read()
            manquants = [lieu for lieu in LIEUX if lieu not in texte]
            if manquants:
                faute(f"{dit} : l'export ne tient pas les fiches {manquants}")
            if zipfile.is_zipfile(chemin):
                retoucher_tableur(chemin)
            exports[fichier] = chemin
        elif verbe == "importer" and "--remplacer" in options:
            source = next((o for o in options if not o.startswith("-")), None)
            if source not in exports:
                faute(f"{dit} : ce fichier n'a pas été exporté par une recette avant")
            elif "--essai" in options:
                if lire_carnet() != avant:
                    faute(f"{dit} : l'essai a changé le carnet")
                if APRES not in fait.stdout + fait.stderr:
                    faute(f"{dit} : l'essai ne dit pas le changement fait dans le tableur\n{fait.stdout}{fait.stderr}")
            elif APRES.encode() not in lire_carnet():
                faute(f"{dit} : le carnet ne tient pas la correction faite dans le tableur")
        elif verbe == "chercher":
            if "13/06/2026" not in fait.stdout or "14/06/2026" in fait.stdout:
                faute(f"{dit} : la recherche ne donne pas la seule fiche du brochet\n{fait.stdout}")
        elif verbe == "sauvegardes":
            for numero, chemin in re.findall(r"^\s*(\d+)\t.*\t(.+)$", fait.stdout, re.M):
                with open(chemin, "rb") as f:
                    listees[numero] = f.read()
            if not listees:
                faute(f"{dit} : aucune version listée\n{fait.stdout}")
        elif verbe == "restaurer":
            numero = options[0] if options else ""
            if numero not in listees:
                faute(f"{dit} : la version {numero} n'a pas été listée par « sauvegardes » avant")
            elif lire_carnet() != listees[numero]:
                faute(f"{dit} : le carnet n'est pas la version {numero} listée")
            elif APRES.encode() in lire_carnet():
                faute(f"{dit} : la version remise est encore celle d'après le remplacement")
        elif verbe == "copies":
            if copie not in fait.stdout:
                faute(f"{dit} : la copie de secours qui attend n'est pas listée\n{fait.stdout}")
        else:
            faute(f"{dit} : une recette sans vérification (à ajouter dans ce test)")
    for attendu in ("exporter", "importer", "chercher", "sauvegardes", "restaurer", "copies"):
        if attendu not in verbes:
            faute(f"aucune recette ne donne « gravolin-carnet {attendu} »")


def litteraux_des_fenetres():
    textes = set()
    dossier = os.path.join(SOURCES, "windows")
    for nom in os.listdir(dossier):
        if nom.endswith(".cpp"):
            source = open(os.path.join(dossier, nom), encoding="utf-8").read()
            for brut in re.findall(r'QStringLiteral\("((?:[^"\\]|\\.)*)"\)', source):
                textes.add(brut.replace("\\u00A0", " ").replace("&", ""))
    return textes


def verifier_boutons():
    boutons = litteraux_des_fenetres()
    cites = []
    readme = open(os.path.join(SOURCES, "README.md"), encoding="utf-8").read()
    cites += [("README.md", b) for b in re.findall(r"\*\*« (.+?) »\*\*", readme)]
    for page in ("gravolin.1", "gravolin-carnet.1"):
        texte = open(os.path.join(SOURCES, "packaging", "man", page), encoding="utf-8").read()
        for b in re.findall(r"\\fB«(?:\\ |\\~| )(.+?)(?:\\ |\\~| )»\\fR", texte):
            cites.append((page, b.replace("\\-", "-").replace("\\ ", " ").replace("\\~", " ")))
    if not any(page == "README.md" for page, _ in cites) or not any(page == "gravolin.1" for page, _ in cites):
        faute("aucun bouton en gras trouvé dans le README ou gravolin(1) : la forme de leur citation a changé")
    for page, bouton in cites:
        if bouton not in boutons:
            faute(f"{page} cite le bouton « {bouton} », qui n'est pas dans la fenêtre")


def verifier_pages_de_manuel():
    if not shutil.which("man"):
        faute("man n'est pas installé (man-db)")
        return
    for page in ("gravolin.1", "gravolin-carnet.1"):
        lu = subprocess.run(["man", "--warnings", "-l", "-E", "UTF-8", os.path.join(SOURCES, "packaging", "man", page)],
                            env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0", LANG="C.UTF-8"),
                            capture_output=True, text=True, timeout=60)
        if lu.returncode != 0 or lu.stderr.strip():
            faute(f"{page} : man --warnings dit\n{lu.stderr}")


with tempfile.TemporaryDirectory(prefix="gravolin-recettes-") as racine:
    verifier_recettes(racine)
verifier_boutons()
verifier_pages_de_manuel()
print(f"{len(fautes)} faute(s) dans les pages" if fautes else "Recettes, boutons et pages de manuel : justes.")
sys.exit(1 if fautes else 0)
