#!/usr/bin/env bash
# Builds dist/domelia_<version>_amd64.deb from the Linux build (scripts/construire.sh): the program in
# /usr/bin, its desktop entry, hicolor icons drawn from the logo, AppStream metainfo, a man page,
# Depends computed by dpkg-shlibdeps. Checks what it wrote with desktop-file-validate, appstreamcli
# and lintian (no error allowed). The package has no maintainer scripts: the household's data lives
# in each user's home and removing the package leaves it there.
set -euo pipefail
cd "$(dirname "$0")/.."
racine="$PWD"

programme=build/cpp/host/domelia
test -x "$programme" || { echo "Construisez d'abord le programme Linux (scripts/construire.sh)." >&2; exit 1; }
champ() { node -p "require('./catalogue/identite.json').$1"; }
version="$(champ application.version)"
paquet_id="$(champ application.identifiantPaquet)"
portail="$(champ editeur.portail)"
# The date of the version is that of the last change to the identity file, so that two builds of
# one version write the same files.
date_version="$(git log -1 --format=%cs -- catalogue/identite.json 2>/dev/null || true)"
[ -n "$date_version" ] || date_version="$(date -u +%F)"
export SOURCE_DATE_EPOCH="$(date -u -d "$date_version" +%s)"

travail="$(mktemp -d)"
trap 'rm -rf "$travail"' EXIT
racine_paquet="$travail/domelia"
doc="$racine_paquet/usr/share/doc/domelia"
mkdir -p "$racine_paquet/DEBIAN" "$racine_paquet/usr/bin" "$racine_paquet/usr/share/applications" \
  "$racine_paquet/usr/share/metainfo" "$racine_paquet/usr/share/man/man1" "$doc"

install -m 0755 "$programme" "$racine_paquet/usr/bin/domelia"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$racine_paquet/usr/bin/domelia"

remplir() { sed -e "s|@VERSION@|$version|g" -e "s|@DATE@|$date_version|g" -e "s|@PORTAIL@|$portail|g" "$1"; }
install -m 0644 scripts/debian/com.tavrim.domelia.desktop "$racine_paquet/usr/share/applications/$paquet_id.desktop"
remplir scripts/debian/com.tavrim.domelia.metainfo.xml.in >"$racine_paquet/usr/share/metainfo/$paquet_id.metainfo.xml"
remplir scripts/debian/domelia.1.in | gzip -9n >"$racine_paquet/usr/share/man/man1/domelia.1.gz"
install -m 0644 scripts/debian/copyright "$doc/copyright"
{
  echo "domelia ($version) stable; urgency=medium"
  echo
  echo "  * Version $version de TAVRIM Domelia Pro."
  echo
  echo " -- TAVRIM <support@tavrim.cg>  $(date -u -R -d "$date_version")"
} | gzip -9n >"$doc/changelog.gz"

# The icon in the sizes desktops look for, drawn from the vector logo, and the logo itself.
logo=assets/medias/logos/logo-domelia.svg
for taille in 16 24 32 48 64 128 256 512; do
  dossier="$racine_paquet/usr/share/icons/hicolor/${taille}x${taille}/apps"
  mkdir -p "$dossier"
  rsvg-convert -w "$taille" -h "$taille" "$logo" -o "$dossier/$paquet_id.png"
done
mkdir -p "$racine_paquet/usr/share/icons/hicolor/scalable/apps"
install -m 0644 "$logo" "$racine_paquet/usr/share/icons/hicolor/scalable/apps/$paquet_id.svg"
find "$racine_paquet/usr" -type d -exec chmod 0755 {} +
find "$racine_paquet/usr" -type f ! -path '*/usr/bin/*' -exec chmod 0644 {} +

# Depends: the libraries the program links against, as Debian's shlibs name them.
mkdir -p "$travail/source/debian"
printf 'Source: domelia\n\nPackage: domelia\nArchitecture: amd64\n' >"$travail/source/debian/control"
dependances="$(cd "$travail/source" && dpkg-shlibdeps -O -e"$racine_paquet/usr/bin/domelia" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"
[ -n "$dependances" ] || { echo "dpkg-shlibdeps n'a rien trouvé." >&2; exit 1; }

taille_installee="$(du -k -s --apparent-size --exclude=DEBIAN "$racine_paquet" | cut -f1)"
cat >"$racine_paquet/DEBIAN/control" <<FIN
Package: domelia
Version: $version
Architecture: amd64
Maintainer: TAVRIM <support@tavrim.cg>
Installed-Size: $taille_installee
Depends: $dependances
Section: misc
Priority: optional
Homepage: $portail
Description: organisation hors ligne de la maison (TAVRIM Domelia Pro)
 TAVRIM Domelia Pro tient la maison sans réseau : courses, provisions et
 stocks, menus et repas, ménage et entretien, personnel de maison et sa paie,
 budget mensuel et factures. Toutes les données restent sur ce PC ; les
 téléphones du foyer s'y joignent par le Wi-Fi de la maison.
FIN

# What a desktop and a software centre read is checked before anything is written to dist/.
desktop-file-validate "$racine_paquet/usr/share/applications/$paquet_id.desktop"
appstreamcli validate --no-net --explain "$racine_paquet/usr/share/metainfo/$paquet_id.metainfo.xml"

mkdir -p dist
sortie="dist/domelia_${version}_amd64.deb"
dpkg-deb --root-owner-group -Zxz --build "$racine_paquet" "$travail/domelia.deb" >/dev/null
lintian --fail-on error "$travail/domelia.deb"
mv "$travail/domelia.deb" "$sortie"
echo "$racine/$sortie"
