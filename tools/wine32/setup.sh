#!/bin/sh
# setup.sh [DIR]: prepares DIR (default build/wine32 of the checkout) for running 32-bit Windows
# programs with Debian's 32-bit Wine loader under qemu-i386 (run.sh), on machines whose kernel
# cannot execute 32-bit programs. Needs qemu-user, gcc, wine32:i386 and wine64. Prints DIR.
#
# DIR/loader-shim.so  loader-shim.c, preloaded into the emulated loader
# DIR/bin/            Wine's bin folder as the loaders see it. Wine starts every child process as
#                     <its own bin folder>/wine (or wine64), taken from /proc/self/exe, so the
#                     loaders are copies here and "wine" is a script that runs wine.elf under
#                     qemu-i386: children go through qemu as well. ../lib/* and ../share/wine
#                     lead back to the installed libraries, as Debian's layout has it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:-$here/../../build/wine32}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
shim=$dir/loader-shim.so bin=$dir/root/usr/lib/wine
if [ -x "$bin/wine" ] && [ -f "$shim" ] && [ ! "$here/loader-shim.c" -nt "$shim" ] && [ ! "$0" -nt "$bin/wine" ]; then
    echo "$dir"
    exit 0
fi
mkdir -p "$bin" "$dir/root/usr/share"
gcc -m32 -O2 -shared -fPIC -nostdlib -fno-stack-protector -o "$shim.tmp" "$here/loader-shim.c"
mv "$shim.tmp" "$shim"
cp /usr/lib/wine/wine "$bin/wine.elf"
cp /usr/lib/wine/wine64 "$bin/wine64"
ln -sfn /usr/lib/wine/wineserver "$bin/wineserver"
ln -sfn /usr/lib/i386-linux-gnu "$dir/root/usr/lib/i386-linux-gnu"
ln -sfn /usr/lib/x86_64-linux-gnu "$dir/root/usr/lib/x86_64-linux-gnu"
ln -sfn /usr/share/wine "$dir/root/usr/share/wine"
# WINELOADERNOEXEC: the loader must not re-execute itself (it would leave qemu).
cat > "$bin/wine.tmp" <<SCRIPT
#!/bin/sh
export WINELOADERNOEXEC=1
exec /usr/bin/qemu-i386 -0 "$bin/wine" -E LD_PRELOAD="$shim" "$bin/wine.elf" "\$@"
SCRIPT
chmod +x "$bin/wine.tmp"
mv "$bin/wine.tmp" "$bin/wine"
echo "$dir"
