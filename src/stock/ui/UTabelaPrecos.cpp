#include "stock/ui/UTabelaPrecos.h"

#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DBRadioGroupEx.h"
#include "database/UDM1.h"
#include "shell/UUserControl.h"
#include "stock/ui/UfrmGerencialTabelaPrecos.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

const char *const UTabelaPrecos_Grupo = "Tabelas de Preço";

TDataSet *UTabelaPrecos_Query()
{
    return DM1 ? DM1->zqTabelaPrecos : nullptr;
}

// The list's columns and captions; the status stays hidden.
void UTabelaPrecos_Rotular(TDataSet *q)
{
    const char *const colunas[][2] = {
        {"idTabelaPreco", "ID"}, {"nome", "Nome"}, {"descricao", "Descrição"}, {"comissaoVenda", "Comissão %"}};
    for (int i = 0; q && i < q->FieldCount(); ++i) {
        TField *f = q->Fields(i);
        f->Visible = false;
        for (const auto &c : colunas) {
            if (f->FieldName().compare(QLatin1String(c[0]), Qt::CaseInsensitive) == 0) {
                f->SetDisplayLabel(QString::fromUtf8(c[1]));
                f->Visible = true;
            }
        }
    }
}

} // namespace

void RegistrarDireitosTabelaPrecos()
{
    const QString grupo = QString::fromUtf8(UTabelaPrecos_Grupo);
    const char *const botoes[][2] = {
        {"BtnAdd", "Adicionar"}, {"BtnEdit", "Editar"}, {"BtnDelete", "Apagar"}, {"Button1", "Ajuste por Tabela"}};
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstTabelaPrecos"), QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
    TUserControl::RegistrarDireitoExtra(
        {QStringLiteral("fchTabelasPrecos"), QStringLiteral("BtnOk"), QStringLiteral("Salvar"), grupo});
}

TlstTabelaPrecos::TlstTabelaPrecos()
{
    setWindowTitle(QStringLiteral("Lista das Tabelas de Preços"));
    SetZQMestre(UTabelaPrecos_Query());
    Ficha = TFormClass::Of<TfchTabelasPrecos>();
    Button1 = new QPushButton(QStringLiteral("Ajuste por Tabela"), lcBotoes);
    Button1->setObjectName(QStringLiteral("Button1"));
    if (auto *barra = qobject_cast<QHBoxLayout *>(lcBotoes->layout())) {
        barra->insertWidget(1, Button1);
    }
    connect(Button1, &QPushButton::clicked, this, &TlstTabelaPrecos::Button1Click);
}

void TlstTabelaPrecos::FormShow()
{
    TlstBase::FormShow();
    if (TDataSet *q = ZQMestre()) {
        if (!q->Active()) {
            q->Open();
        }
        UTabelaPrecos_Rotular(q);
        SetZQMestre(q); // the grid's columns again, with their captions
    }
}

void TlstTabelaPrecos::Button1Click()
{
    Guard("Button1Click", [this] {
        TDataSet *q = ZQMestre();
        if (!PodeAgir(Button1) || !q || !q->Active() || q->IsEmpty()) {
            return;
        }
        const QModelIndex atual = cxGrid1->currentIndex();
        if (atual.isValid() && atual.row() + 1 != q->RecNo()) {
            q->SetRecNo(atual.row() + 1);
        }
        TfrmGerencialTabelaPrecos frm(this, *q->Connection());
        frm.FID = q->FieldByName(QStringLiteral("idTabelaPreco"))->AsString();
        frm.FDescricao = q->FieldByName(QStringLiteral("nome"))->AsString();
        TfrmGerencialTabelaPrecos::Executar ? TfrmGerencialTabelaPrecos::Executar(frm) : frm.exec();
    });
}

TfchTabelasPrecos::TfchTabelasPrecos()
{
    setWindowTitle(QStringLiteral("Ficha da Tabela de Preços"));
    SetZQMestre(UTabelaPrecos_Query(), QStringLiteral("idTabelaPreco"));
    AddDBEdit(QStringLiteral("edtNome"), QStringLiteral("Nome"), QStringLiteral("nome"), 2)->setMaxLength(30);
    AddDBEdit(QStringLiteral("edtDescricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"), 2)
        ->setMaxLength(100);
    auto *status = new TDBRadioGroupEx(Campos);
    status->setObjectName(QStringLiteral("rgStatus"));
    status->AddItem(QStringLiteral("Ativo"), QStringLiteral("A"));
    status->AddItem(QStringLiteral("Inativo"), QStringLiteral("I"));
    status->SetField(DataSetFieldBinding(ZQMestre(), QStringLiteral("status")));
    AddCampo(QStringLiteral("Status"), status, 2);
    TDBEditEx *comissao =
        AddDBEdit(QStringLiteral("edtComissaoVenda"), QStringLiteral("Comissão %"), QStringLiteral("comissaoVenda"));
    comissao->SetMaxValue(999.99);
}

void TfchTabelasPrecos::FormShow()
{
    TfchBase::FormShow();
    TDataSet *q = ZQMestre();
    if (!q || q->State() != TDataSetState::dsInsert) {
        return;
    }
    const QPair<const char *, QVariant> padroes[] = {{"status", QStringLiteral("A")}, {"comissaoVenda", 0}};
    for (const auto &[campo, valor] : padroes) {
        if (TField *f = q->FindField(QString::fromLatin1(campo)); f && f->IsNull()) {
            f->SetValue(valor);
        }
    }
}
