#include "relations/ui/URotas.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UMDI.h"
#include "database/UDM1.h"
#include "relations/URota.h"
#include "relations/ui/UfrmClienteRota.h"
#include "relations/ui/UrptClienteRota.h"
#include "shell/UUserControl.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include "core/ui/DBEditEx.h"

namespace {

TDataSet *URotas_Query()
{
    return DM1 ? DM1->zqRotas : nullptr;
}

void URotas_Rotular(TDataSet *q)
{
    if (!q || !q->Active()) {
        return;
    }
    const char *const rotulos[][2] = {{"idRota", "ID"}, {"nome", "Nome"}, {"nomeVendedor", "Vendedor"}};
    for (const auto &r : rotulos) {
        if (TField *f = q->FindField(QLatin1String(r[0]))) {
            f->SetDisplayLabel(QString::fromLatin1(r[1]));
        }
    }
    for (const char *oculto : {"idVendedor", "taxaEntrega"}) {
        if (TField *f = q->FindField(QLatin1String(oculto))) {
            f->Visible = false;
        }
    }
}

} // namespace

void RegistrarDireitosRotas()
{
    const QString grupo = QStringLiteral("Rotas");
    const char *const botoes[][2] = {
        {"BtnAdd", "Adicionar"}, {"BtnEdit", "Editar"}, {"BtnDelete", "Apagar"}, {"btnMontarRota", "Montar rota"}};
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstRotas"), QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
    TUserControl::RegistrarDireitoExtra({QStringLiteral("fchRotas"), QStringLiteral("BtnOk"), QStringLiteral("Salvar"), grupo});
}

TlstRotas::TlstRotas()
{
    setWindowTitle(QStringLiteral("Lista de rotas"));
    SetZQMestre(URotas_Query());
    Ficha = TFormClass::Of<TfchRotas>();
    Relatorio = TFormClass::Of<TrptClienteRota>();
    // Imprimir: the customers of the route, not the grid.
    disconnect(BtnPrint, &QPushButton::clicked, this, &TlstBase::BtnPrintClick);
    connect(BtnPrint, &QPushButton::clicked, this, [this] { Guard("BtnPrintClick", [this] { Relatorio.Abrir(); }); });
    btnMontarRota = new QPushButton(QStringLiteral("Montar rota"), this);
    btnMontarRota->setObjectName(QStringLiteral("btnMontarRota"));
    btnMontarRota->setToolTip(QStringLiteral("Monta a rota selecionando e ordenando os clientes"));
    btnMontarRota->setAutoDefault(false);
    if (m_layout) {
        m_layout->insertWidget(0, btnMontarRota, 0, Qt::AlignLeft);
    }
    connect(btnMontarRota, &QPushButton::clicked, this, [this] { btnMontarRotaClick(); });
    // A route that still holds customers stays.
    disconnect(BtnDelete, &QPushButton::clicked, this, &TlstBase::BtnDeleteClick);
    connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteRotaClick(); });
    DefinirAcao(BtnDelete, [this] { BtnDeleteRotaClick(); });
}

void TlstRotas::FormShow()
{
    TlstBase::FormShow();
    Guard("FormShow", [this] {
        TDataSet *q = ZQMestre();
        if (!q) {
            return;
        }
        if (!q->Active()) {
            q->Open();
        }
        URotas_Rotular(q);
        SetZQMestre(q);
    });
}

void TlstRotas::BtnDeleteRotaClick()
{
    Guard("BtnDeleteClick", [this] {
        TDataSet *q = ZQMestre();
        TConexao *c = ConexaoCompartilhada();
        if (!q || !q->Active() || q->IsEmpty() || !c) {
            return;
        }
        if (TRota::Clientes(*c, q->FieldByName(QStringLiteral("idRota"))->AsInteger()) > 0) {
            ShowMessageBox(QStringLiteral("Há Cliente cadastrados nesta rota"), windowTitle(), MsgFlags::Error);
            return;
        }
        TlstBase::BtnDeleteClick();
    });
}

void TlstRotas::btnMontarRotaClick()
{
    Guard("btnMontarRotaClick", [this] {
        if (!PodeAgir(btnMontarRota)) {
            return;
        }
        TDataSet *q = ZQMestre();
        MDI.CriaForm<TfrmClienteRota>();
        auto *tela = MDI.FormCriado<TfrmClienteRota>();
        if (tela && q && q->Active() && !q->IsEmpty()) {
            tela->SelecionarRota(q->FieldByName(QStringLiteral("idRota"))->AsInteger());
        }
    });
}

TfchRotas::TfchRotas()
{
    setWindowTitle(QStringLiteral("Ficha de Rotas"));
    SetZQMestre(URotas_Query(), QStringLiteral("idRota"));
    edtNome = AddDBEdit(QStringLiteral("edtNome"), QStringLiteral("Nome"), QStringLiteral("nome"), 2);
    edtNome->setMaxLength(50);
    connect(edtNome, &QLineEdit::textEdited, edtNome, [this](const QString &t) {
        if (t != t.toUpper()) {
            const int pos = edtNome->cursorPosition();
            edtNome->setText(t.toUpper());
            edtNome->setCursorPosition(pos);
        }
    });
    cbVendedor = new QComboBox(this);
    cbVendedor->setObjectName(QStringLiteral("cbVendedor"));
    AddCampo(QStringLiteral("Vendedor"), cbVendedor, 2);
    if (TConexao *c = ConexaoCompartilhada()) {
        QSqlQuery s(c->Db());
        if (s.exec(QStringLiteral("SELECT idPessoa, razaoSocial FROM pessoas WHERE tpVendedor = 'S' ORDER BY idPessoa"))) {
            while (s.next()) {
                cbVendedor->addItem(QStringLiteral("[%1] %2").arg(s.value(0).toString(), s.value(1).toString()),
                                    s.value(0));
            }
        }
    }
    cbVendedor->setCurrentIndex(-1);
    if (TDataSet *q = ZQMestre(); q && q->Active()) {
        if (TField *f = q->FindField(QStringLiteral("idVendedor")); f && !f->IsNull()) {
            cbVendedor->setCurrentIndex(cbVendedor->findData(f->AsInteger()));
        }
    }
    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkRotaClick(); });
    DefinirAcao(BtnOk, [this] { BtnOkRotaClick(); });
}

void TfchRotas::BtnOkRotaClick()
{
    bool valido = false;
    Guard("BtnOkClick", [this, &valido] {
        if (edtNome->text().trimmed().isEmpty()) {
            ShowMessageBox(QStringLiteral("Informe o nome da rota."), windowTitle(), MsgFlags::Information);
            edtNome->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (cbVendedor->currentIndex() < 0) {
            ShowMessageBox(QStringLiteral("Selecione um vendedor."), windowTitle(), MsgFlags::Information);
            cbVendedor->setFocus(Qt::OtherFocusReason);
            return;
        }
        TDataSet *q = ZQMestre();
        q->FieldByName(QStringLiteral("nome"))->SetAsString(edtNome->text().trimmed().toUpper());
        q->FieldByName(QStringLiteral("idVendedor"))->SetAsInt64(cbVendedor->currentData().toLongLong());
        if (TField *f = q->FindField(QStringLiteral("nomeVendedor"))) {
            const QString texto = cbVendedor->currentText();
            f->SetAsString(texto.mid(texto.indexOf(QLatin1Char(']')) + 1).trimmed());
        }
        valido = true;
    });
    if (valido) {
        TfchBase::BtnOkClick();
    }
}
