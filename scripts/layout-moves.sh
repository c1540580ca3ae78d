#!/usr/bin/env bash
# The move of the widget units into the ui/ folders of their layer (src/<folder>/ui/), and the
# rewrite of the include paths that goes with it.
#
#   scripts/layout-moves.sh --move             git mv every unit of the list that is still in its
#                                              old place (tests and test helpers too), then rewrites
#   scripts/layout-moves.sh --rewrite [FILE..] rewrites the includes of the given files (default:
#                                              every .h/.cpp under src, tests and bench)
#   scripts/layout-moves.sh --list             prints "old new" per moved header
#
# Both are idempotent: a unit already moved is skipped, and a rewritten include no longer matches.
# After a merge that brings new files written against the old layout, run --move (for units the
# list names that a branch added in the old place) and then --rewrite.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

# Units (file names without extension) that move from src/<folder>/ to src/<folder>/ui/.
CORE_UI=(
    ButtonEditEx CategoryButtonsEx CheckListBoxEx ComboBoxEx2 DBDateEditEx DBEditEx DBGridEx
    DBRadioGroupEx DateEditEx EditEx EditNumericEx FileUtilsWidgets MainMenuEx RadioGroupEx
    TextHelpersWidgets UMDI UMenuItemEx UReport UReportPreview UTButtonCategory UfrmMensagemTime
    UlstAuxiliar
    # edit controls that branches of the same wave add in the old place
    SpinEditEx TSpinEditEx TreeViewEx TTreeViewEx
)
DATABASE_UI=(UfrmBackup UfrmRestore UfrmSelecaoEmpresa)
SHELL_UI=(
    Base.Ficha Base.Lista Base.MestreDetalhe UAbaConfiguracao UBaseForm UMenuPrincipal UPrincipal
    UUCControls UfchBase UfchMestreDetalhe UfraConfigBalanca UfraConfigComum UfraConfigConexao
    UfraConfigEmpresa UfraConfigGeral UfraConfigImpressora UfraConfigNFe UfraConfigRecarga
    UfraConfigSAT UfraConfigTEF UfrmAbertura UfrmConfiguracoes UfrmConfiguracoesLivres
    UfrmGradeAcesso UfrmLog UfrmLogados UfrmLogin UfrmPermissoes UfrmSobre UfrmTrocaSenha
    UfrmUsuarios UfrmVersoes UlstBase UrptFiltrado UrptSimples
    # the application object with its last-resort error net (a QApplication)
    UAplicacao
)
REGISTRIES_UI=(
    UCatalogos UCategorias UClassificacao UMaquinetaPOS UMarcas UNaturezaOperacao
    # the person and operator screens and their bound controls
    UfchControles UfchOperadores UfchPessoas UlstOperadores
)
DEVICES_UI=(
    # the receipt printers of the print system (Qt PrintSupport)
    USpooler
    # the cash-session screens, the session report window and their table of screens
    UTelasCaixa UfrmBatimentoCaixa UfrmSangria UfrmVisualizarCaixa UrptFechamentoCaixa
)
STOCK_UI=(UEstoqueDialogos UfrmEscolhaTabela UfrmTabelaEstoque UfrmTabelaPreco)
# the pet screens and the vital-signs chart (Qt Charts)
PETSHOP_UI=(uFchPets uFrmAniversariantes uGraficoSinaisVitais uLstPets)

# Test programs (tests/<folder>/<name>) that are screen tests and move to tests/<folder>/ui/.
TESTS_UI=(
    core/EditControls_test.cpp core/UMDI_test.cpp core/UMensagens_test.cpp core/UMenuItemEx_test.cpp
    core/UReport_test.cpp core/UlstAuxiliar_test.cpp core/UFieldBinding_test.cpp
    database/UfrmBackup_test.cpp database/UfrmSelecaoEmpresa_test.cpp
    registries/UCatalogos_test.cpp
    shell/Base.Lista_test.cpp shell/MenuPrincipalTeste.h shell/UMenuPrincipal_test.cpp
    shell/UPrincipal_test.cpp shell/UfchBase_test.cpp shell/UfchMestreDetalhe_test.cpp
    shell/UfraConfigDispositivos_test.cpp shell/UfrmAbertura_test.cpp
    shell/UfrmConfiguracoesLivres_test.cpp shell/UfrmConfiguracoes_test.cpp shell/UfrmLogin_test.cpp
    shell/UfrmUsuarios_test.cpp shell/UlstBase_test.cpp shell/UrptFiltrado_test.cpp
    support/TelaBaseTeste.h
    shell/UAplicacao_test.cpp devices/USpooler_test.cpp
    registries/UfchOperadores_test.cpp registries/UfchPessoas_test.cpp
    devices/UTelasCaixa_test.cpp devices/UfrmBatimentoCaixa_test.cpp
    devices/UrptFechamentoCaixa_test.cpp
    stock/UEstoqueDialogos_test.cpp
    petshop/TelasPetsTeste.h petshop/uFchPets_test.cpp petshop/uFrmAniversariantes_test.cpp
)

# "folder unit" pairs of every moved unit.
moved_units() {
    local u
    for u in "${CORE_UI[@]}"; do echo "core $u"; done
    for u in "${DATABASE_UI[@]}"; do echo "database $u"; done
    for u in "${SHELL_UI[@]}"; do echo "shell $u"; done
    for u in "${REGISTRIES_UI[@]}"; do echo "registries $u"; done
    for u in "${DEVICES_UI[@]}"; do echo "devices $u"; done
    for u in "${STOCK_UI[@]}"; do echo "stock $u"; done
    for u in "${PETSHOP_UI[@]}"; do echo "petshop $u"; done
}

do_move() {
    local folder unit f ext t dir
    while read -r folder unit; do
        for ext in h cpp gif qrc; do
            f="src/$folder/$unit.$ext"
            if [ -e "$f" ] && [ ! -e "src/$folder/ui/$unit.$ext" ]; then
                mkdir -p "src/$folder/ui"
                git mv "$f" "src/$folder/ui/$unit.$ext"
            fi
        done
    done < <(moved_units)
    for t in "${TESTS_UI[@]}"; do
        dir="tests/$(dirname "$t")/ui"
        if [ -e "tests/$t" ] && [ ! -e "$dir/$(basename "$t")" ]; then
            mkdir -p "$dir"
            git mv "tests/$t" "$dir/$(basename "$t")"
        fi
    done
}

# One sed program: every quoted include of a moved header gets its ui/ path; test helpers that
# moved one folder down are reached from there.
sed_program() {
    local folder unit
    while read -r folder unit; do
        printf 's|#include "%s/%s\\.h"|#include "%s/ui/%s.h"|\n' "$folder" "$unit" "$folder" "$unit"
    done < <(moved_units)
}

do_rewrite() {
    local prog files=("$@")
    prog="$(mktemp)"
    sed_program >"$prog"
    if [ ${#files[@]} -eq 0 ]; then
        mapfile -t files < <(find src tests bench \( -name '*.h' -o -name '*.cpp' \) -type f | sort)
    fi
    sed -i -f "$prog" "${files[@]}"
    rm -f "$prog"
    # The settings tabs' dialog seams moved from the settings screen to the tabs' shared unit.
    sed -i -e 's/\bUfrmConfiguracoes_Pesquisar(/UfraConfig_Pesquisar(/g' \
           -e 's/\bUfrmConfiguracoes_EscolherPasta(/UfraConfig_EscolherPasta(/g' \
           -e 's/\bUfrmConfiguracoes_EscolherArquivo(/UfraConfig_EscolherArquivo(/g' "${files[@]}"
    # Screen tests one folder down include the helpers they share with the engine tests from above.
    local f
    for f in tests/*/ui/*.cpp tests/*/ui/*.h; do
        [ -e "$f" ] || continue
        sed -i 's|#include "UserControlTeste.h"|#include "../UserControlTeste.h"|' "$f"
    done
    for f in tests/app/*.cpp; do
        [ -e "$f" ] || continue
        sed -i 's|#include "\.\./shell/MenuPrincipalTeste.h"|#include "../shell/ui/MenuPrincipalTeste.h"|' "$f"
    done
}

case "${1:-}" in
--move)
    do_move
    do_rewrite
    ;;
--rewrite)
    shift
    do_rewrite "$@"
    ;;
--list)
    while read -r folder unit; do echo "$folder/$unit.h $folder/ui/$unit.h"; done < <(moved_units)
    ;;
*)
    sed -n '2,14p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
