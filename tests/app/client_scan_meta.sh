#!/bin/bash
# `client --scan-assets DIR --write-meta` on a scratch copy of the content folder with two meta files
# removed and one replaced by a marker: the two are written again, the marker is left as it was, and a
# second run writes nothing.
set -u
client=$1 content=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$content" "$scratch/content"
rm "$scratch/content/textures/checker.png.meta" "$scratch/content/graphs/pulse.graph.meta"
printf '{"labels": ["kept"]}' > "$scratch/content/README.md.meta"
"$client" --scan-assets "$scratch/content" --write-meta || exit $?
grep -q kept "$scratch/content/README.md.meta" && echo "marker kept"
grep -q '"type": "TextureAsset"' "$scratch/content/textures/checker.png.meta" && echo "checker meta: a texture"
echo "temporary files left: $(find "$scratch" -name '*.meta.tmp*' | wc -l)"
"$client" --scan-assets "$scratch/content" --write-meta | head -1
