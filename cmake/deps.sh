# Installs the Debian packages the build needs, when any is missing. Sourced by run.sh and test.sh.
zefra_install_deps() {
    local pkgs=(build-essential cmake ninja-build pkg-config ccache qt6-base-dev qt6-qpa-plugins
                libgl-dev fonts-liberation2 libsqlite3-dev sqlite3 libsodium-dev libgtest-dev libbenchmark-dev
                # reports: MaxiCode symbols, and the tests' independent decoder and PDF text reader
                libzint-dev libzxing-dev poppler-utils
                # the include check's syntax-only compiles
                clang)
    local missing=()
    for p in "${pkgs[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}
