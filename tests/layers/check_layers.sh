#!/bin/bash
# Every folder of src/ includes only from the folders its layer may use: the core from the
# core, the desktop layers from the core, the windows from those below them, and only the
# program's start from the main form. A new include across the order fails here.
set -u
src=${1:?usage: check_layers.sh SRC_DIR}
core="storage document export"
declare -A allowed=(
    [storage]="storage"
    [document]="storage document"
    [export]="storage document export"
    [platform]="$core platform"
    [dialogs]="$core platform dialogs"
    [editing]="$core platform dialogs editing"
    [viewer]="$core platform dialogs editing viewer"
    [shell]="$core platform dialogs editing viewer shell"
    [app]="$core platform dialogs editing viewer shell app"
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
