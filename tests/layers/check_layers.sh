#!/bin/bash
# Every folder of src/ includes only from the folders its layer may use: the core floor
# (storage, document) from itself, the downloads (net) from the floor, the desktop layers from
# the floor, the dialogs and the windows from the floor and the downloads, the exports only
# from the windows that offer them (viewer, main form, command line), and only the program's
# start from the main form. A new include across the order fails here.
set -u
src=${1:?usage: check_layers.sh SRC_DIR}
floor="storage document"
declare -A allowed=(
    [storage]="storage"
    [document]="storage document"
    [net]="$floor net"
    [export]="$floor export"
    [platform]="$floor platform"
    [dialogs]="$floor net platform dialogs"
    [editing]="$floor net platform dialogs editing"
    [viewer]="$floor net export platform dialogs editing viewer"
    [shell]="$floor net export platform dialogs editing viewer shell"
    [app]="$floor net export platform dialogs editing viewer shell app"
)
status=0
for folder in "$src"/*/; do
    name=$(basename "$folder")
    if [ -z "${allowed[$name]+set}" ]; then
        echo "src/$name: a folder without a place in the layer order"
        status=1
        continue
    fi
    while IFS= read -r hit; do
        file=${hit%%:*}
        target=${hit#*#include \"}
        target=${target%%/*}
        case " ${allowed[$name]} " in
        *" $target "*) ;;
        *)
            echo "${file#"$src"/}: includes from $target/, above or beside its layer"
            status=1
            ;;
        esac
    done < <(grep -rHE '^#include "[a-z]+/' "$folder")
done
# The command line is core code that lives with the program's start: it needs no window.
if grep -HE '^#include "(platform|dialogs|editing|viewer|shell)/' "$src"/app/CommandLine.*; then
    echo "app/CommandLine: the command line reaches into the windows"
    status=1
fi
[ $status -eq 0 ] && echo "every include keeps to the layer order"
exit $status
