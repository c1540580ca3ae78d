#include "devices/ui/UTelasCaixa.h"

#include "core/ui/UMDI.h"
#include "devices/UControleCaixa.h"
#include "devices/ui/UfrmBatimentoCaixa.h"
#include "devices/ui/UfrmSangria.h"
#include "devices/ui/UfrmVisualizarCaixa.h"

#include <QApplication>

namespace {

QWidget *UTelasCaixa_Pai()
{
    if (QWidget *pai = MDI.FormPai()) {
        return pai->window();
    }
    return QApplication::activeWindow();
}

} // namespace

void RegistrarTelasCaixa()
{
    TTelasCaixa &telas = TControleCaixa::Telas();
    telas.Batimento = [](TBatimentoCaixa &linhas) {
        TfrmBatimentoCaixa form(linhas, *TControleCaixa::GetInstance()->Conexao(), UTelasCaixa_Pai());
        return form.exec() == QDialog::Accepted;
    };
    telas.SangriaFechamento = [](int caixa, Currency valorTotal) {
        TfrmSangria form(*TControleCaixa::GetInstance()->Conexao(), UTelasCaixa_Pai());
        form.Caixa = caixa;
        form.ValorTotal = valorTotal;
        form.fFechamentoCaixa = true;
        return form.exec();
    };
    telas.Visualizar = [](const QStringList &linhas) {
        TfrmVisualizarCaixa form(linhas, UTelasCaixa_Pai());
        form.exec();
    };
}
