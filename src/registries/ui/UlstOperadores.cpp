#include "registries/ui/UlstOperadores.h"

#include "core/ui/DBGridEx.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "database/UDM1.h"
#include "registries/ui/UCatalogos.h"
#include "registries/ui/UfchOperadores.h"
#include "shell/UUserControl.h"

#include <QHeaderView>

namespace {

// The visible columns, in the order the list shows them.
QList<TColunaCatalogo> UlstOperadores_Colunas()
{
    return {{QStringLiteral("idOperador"), QStringLiteral("Cód. Operador")},
            {QStringLiteral("nomeExibicao"), QStringLiteral("Operador")},
            {QStringLiteral("idSetor"), QStringLiteral("Cód. Setor")},
            {QStringLiteral("nomeSetor"), QStringLiteral("Setor")},
            {QStringLiteral("idPessoa"), QStringLiteral("Cód. Pessoa")},
            {QStringLiteral("razaoSocial"), QStringLiteral("Nome")}};
}

} // namespace

void RegistrarDireitosOperadores()
{
    const char *const botoes[][2] = {{"BtnAdd", "Adicionar"}, {"BtnEdit", "Editar"}, {"BtnDelete", "Apagar"}};
    const QString grupo = QStringLiteral("Operadores por Setor");
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstOperadores"), QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
    TUserControl::RegistrarDireitoExtra(
        {QStringLiteral("fchOperadores"), QStringLiteral("BtnOk"), QStringLiteral("Salvar"), grupo});
}

TlstOperadores::TlstOperadores()
{
    setWindowTitle(QStringLiteral("Lista de Operadores por Setor"));
    SetZQMestre(DM1 ? DM1->zqSetoresPorOperador : nullptr);
    Ficha = TFormClass::Of<TfchOperadores>();
}

void TlstOperadores::FormShow()
{
    TlstBase::FormShow();
    TDataSet *q = ZQMestre();
    if (!q) {
        return;
    }
    if (!q->Active()) {
        q->Open();
    }
    const QList<TColunaCatalogo> colunas = UlstOperadores_Colunas();
    RotularCampos(q, colunas);
    SetZQMestre(q); // the grid's columns again, now with their captions
    // The query's own field order differs: the grid shows the columns in the list's order.
    QHeaderView *h = cxGrid1->horizontalHeader();
    for (int i = 0; i < colunas.size(); ++i) {
        for (int c = 0; c < m_model->columnCount(); ++c) {
            const TField *f = m_model->FieldAt(c);
            if (f && f->FieldName().compare(colunas.at(i).campo, Qt::CaseInsensitive) == 0) {
                h->moveSection(h->visualIndex(c), i);
            }
        }
    }
}
