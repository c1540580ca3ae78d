#include "registries/ui/UFornecedorProduto.h"

#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/uCustomField.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

TDataSet *UFornecedorProduto_Query()
{
    return DM1 ? DM1->zqFornecedorProdutos : nullptr;
}

bool UFornecedorProduto_Aberto(const TDataSet *q)
{
    return q && q->Active() && !q->IsEmpty();
}

QVariant UFornecedorProduto_Valor(const TDataSet *q, const char *campo)
{
    const TField *f = q ? q->FindField(QString::fromLatin1(campo)) : nullptr;
    return f ? f->Value() : QVariant();
}

} // namespace

// --- List --------------------------------------------------------------------------------------

TlstFornecedorProduto::TlstFornecedorProduto()
{
    setWindowTitle(QStringLiteral("Lista fornecedor por produto"));
    SetZQMestre(UFornecedorProduto_Query());
    Ficha = TFormClass::Of<TfchFornecedorProduto>();
    connect(BtnLocalizar, &QPushButton::clicked, this, &TlstFornecedorProduto::BtnLocalizarClick);
    // Adicionar, Editar and the double click hand the list's mode to the record screen.
    disconnect(BtnAdd, &QPushButton::clicked, this, &TlstBase::BtnAddClick);
    disconnect(BtnEdit, &QPushButton::clicked, this, &TlstBase::BtnEditClick);
    connect(BtnAdd, &QPushButton::clicked, this, [this] { Guard("BtnAddClick", [this] { AbrirFicha(true); }); });
    connect(BtnEdit, &QPushButton::clicked, this, [this] { Guard("BtnEditClick", [this] { AbrirFicha(false); }); });
    DefinirAcao(BtnAdd, [this] { AbrirFicha(true); });
    DefinirAcao(BtnEdit, [this] { AbrirFicha(false); });
    disconnect(cxGrid1, &QAbstractItemView::doubleClicked, this, nullptr);
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Guard("cxGrid1DblClick", [this] { AbrirFicha(false); }); });
}

void TlstFornecedorProduto::FormShow()
{
    TlstBase::FormShow();
    TDataSet *q = ZQMestre();
    if (q && q->Active()) {
        RotularCampos(q, {{QStringLiteral("idProduto"), QStringLiteral("ID Produto")},
                          {QStringLiteral("nome"), QStringLiteral("Produto")},
                          {QStringLiteral("codFornecedor"), QStringLiteral("Código Fornecedor")},
                          {QStringLiteral("idPessoa"), QStringLiteral("ID Fornecedor")},
                          {QStringLiteral("razaoSocial"), QStringLiteral("Fornecedor")}});
        SetZQMestre(q);
    }
}

void TlstFornecedorProduto::Execute()
{
    TDataSet *q = ZQMestre();
    if (!q || !DM1) {
        return;
    }
    // The key reaches the filter as the integer literal of its field class.
    const bool produto = fFiltro == TTipoFiltro::tfProduto;
    const QVariant id = UFornecedorProduto_Valor(produto ? DM1->zqProdutos : DM1->zqPessoas,
                                                 produto ? "idProduto" : "idPessoa");
    const QString condicao = (produto ? QStringLiteral("f.idProduto= ") : QStringLiteral("f.idPessoa= ")) +
                             FieldValues::SqlLiteral(qint64(id.toLongLong()));
    if (!AddSQLCondition(*q, condicao, true)) {
        return;
    }
    RotularCampos(q, {{QStringLiteral("idProduto"), QStringLiteral("ID Produto")},
                      {QStringLiteral("nome"), QStringLiteral("Produto")},
                      {QStringLiteral("codFornecedor"), QStringLiteral("Código Fornecedor")},
                      {QStringLiteral("idPessoa"), QStringLiteral("ID Fornecedor")},
                      {QStringLiteral("razaoSocial"), QStringLiteral("Fornecedor")}});
    SetZQMestre(q);
}

void TlstFornecedorProduto::AbrirFicha(bool novo)
{
    if (novo) {
        BtnAddClick();
    } else {
        BtnEditClick();
    }
    // The mode reaches the screen also for the first row of an empty list, so that its side
    // is filled whatever the list holds.
    if (auto *f = qobject_cast<TfchFornecedorProduto *>(MDI.FormCriado())) {
        f->fFiltro = fFiltro;
        f->ConfigFicha();
    }
}

void TlstFornecedorProduto::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection()) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Busca"));
        busca.zrqAuxiliar->SetSQL(QStringList{
            QStringLiteral("SELECT f.idProduto AS `ID Produto`, pr.nome AS `Produto`, f.codFornecedor AS `Código "
                           "Fornecedor`, f.idPessoa AS `ID Fornecedor`, p.razaoSocial AS `Fornecedor`"),
            QStringLiteral("FROM fornecedor_produtos f LEFT JOIN pessoas p ON p.idPessoa = f.idPessoa"
                           " LEFT JOIN produtos pr ON pr.idProduto = f.idProduto"),
            QStringLiteral("WHERE (f.idPessoa LIKE '%%' OR f.idProduto LIKE '%%' OR f.codFornecedor LIKE '%%'"
                           " OR p.razaoSocial LIKE '%%' OR pr.nome LIKE '%%')"),
            QStringLiteral("ORDER BY f.idPessoa, f.idProduto")});
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        TDataSet *d = busca.zrqAuxiliar;
        if (r != QDialog::Accepted || !d->Active() || d->IsEmpty() || !q->Active()) {
            return;
        }
        const QString produto = d->FieldByName(QStringLiteral("ID Produto"))->AsString();
        const QString pessoa = d->FieldByName(QStringLiteral("ID Fornecedor"))->AsString();
        const TField *fp = q->FieldByName(QStringLiteral("idProduto"));
        const TField *fs = q->FieldByName(QStringLiteral("idPessoa"));
        for (int i = 0; i < q->RecordCount(); ++i) {
            if (q->RowValue(i, fp).toString() == produto && q->RowValue(i, fs).toString() == pessoa) {
                q->SetRecNo(i + 1);
                cxGrid1->setCurrentIndex(cxGrid1->model()->index(i, 0));
                break;
            }
        }
        cxGrid1->setFocus(Qt::OtherFocusReason);
    });
}

// --- Record ------------------------------------------------------------------------------------

TfchFornecedorProduto::TfchFornecedorProduto()
    : TfchCatalogo(QStringLiteral("Ficha fornecedor por produto"), UFornecedorProduto_Query(),
                   QStringLiteral("idFornecedorProduto"))
{
    const auto leitura = [this](const char *nome, const QString &caption, const char *campo) {
        auto *e = AddDBEdit(QString::fromLatin1(nome), caption, QString::fromLatin1(campo));
        e->SetReadOnlyEx(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    const auto botao = [this](const char *nome, const QString &caption) {
        auto *w = new QWidget(Campos);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        auto *b = new QPushButton(QStringLiteral("..."), w);
        b->setObjectName(QString::fromLatin1(nome));
        h->addWidget(b);
        h->addStretch(1);
        AddCampo(caption, w);
        return b;
    };
    dbeIdProduto = leitura("dbeIdProduto", QStringLiteral("ID Produto"), "idProduto");
    dbeProduto = leitura("dbeProduto", QStringLiteral("Produto"), "nome");
    btnProduto = botao("btnProduto", QString());
    dbeIdPessoa = leitura("dbeIdPessoa", QStringLiteral("ID Fornecedor"), "idPessoa");
    dbeFornecedor = leitura("dbeFornecedor", QStringLiteral("Fornecedor"), "razaoSocial");
    btnFornecedor = botao("btnFornecedor", QString());
    dbeCodFornecedor = AddDBEdit(QStringLiteral("dbeCodFornecedor"), QStringLiteral("Código do Fornecedor"),
                                 QStringLiteral("codFornecedor"));
    dbeFatorConversao = AddDBEdit(QStringLiteral("dbeFatorConversao"), QStringLiteral("Fator conversão"),
                                  QStringLiteral("fatorConversao"));
    dbeFatorConversao->SetDecimais(3);
    connect(btnProduto, &QPushButton::clicked, this, [this] { Guard("btnProdutoClick", [this] { btnProdutoClick(); }); });
    connect(btnFornecedor, &QPushButton::clicked, this,
            [this] { Guard("btnFornecedorClick", [this] { btnFornecedorClick(); }); });
    if (TDataSet *q = ZQMestre()) {
        connect(q, &TDataSet::StateChanged, this, [this, q] {
            // Another new row after a save: prepared for the same mode.
            if (!m_configurando && isVisible() && q->State() == TDataSetState::dsInsert) {
                QMetaObject::invokeMethod(this, [this] { Guard("ConfigFicha", [this] { ConfigFicha(); }); },
                                          Qt::QueuedConnection);
            }
        });
    }
}

void TfchFornecedorProduto::Gravar(const QString &campo, const QVariant &valor)
{
    TDataSet *q = ZQMestre();
    if (q && (q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert)) {
        q->FieldByName(campo)->SetValue(valor);
    }
}

void TfchFornecedorProduto::ConfigFicha()
{
    if (!DM1) {
        return;
    }
    m_configurando = true;
    const bool produto = fFiltro == TTipoFiltro::tfProduto;
    if (produto) {
        Gravar(QStringLiteral("idProduto"), UFornecedorProduto_Valor(DM1->zqProdutos, "idProduto"));
        Gravar(QStringLiteral("nome"), UFornecedorProduto_Valor(DM1->zqProdutos, "nome"));
    } else {
        Gravar(QStringLiteral("idPessoa"), UFornecedorProduto_Valor(DM1->zqPessoas, "idPessoa"));
        Gravar(QStringLiteral("razaoSocial"), UFornecedorProduto_Valor(DM1->zqPessoas, "razaoSocial"));
    }
    btnProduto->setVisible(!produto);
    btnFornecedor->setVisible(produto);
    m_configurando = false;
    if (produto && Valor(QStringLiteral("idPessoa")).isEmpty()) {
        btnFornecedorClick();
    } else if (!produto && Valor(QStringLiteral("idProduto")).isEmpty()) {
        btnProdutoClick();
    }
}

void TfchFornecedorProduto::btnFornecedorClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection()) {
        return;
    }
    TlstAuxiliar busca(this, *q->Connection());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Fornecedores"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS `Id. Fornecedor`, p.tipo AS `Tipo`, p.razaoSocial AS `Razão Social`,"
                       " p.nomeFantasia AS `Nome Fantasia`, p.cpfCnpj AS `CPF / CNPJ`, p.rgIe AS `RG / IE`,"
                       " c.uf AS `UF`, c.cidade AS `Cidade`, p.codCidade AS `Cod. Cidade`, p.bairro AS `Bairro`,"
                       " p.logradouro AS `Logradouro`, p.numero AS `Número`, p.complemento AS `Complemento`,"
                       " p.cep AS `cep`, p.tel AS `Telefone`, p.email AS `e-mail`"),
        QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral("WHERE p.tpFornecedor = 'S' AND (p.idPessoa LIKE '%%' OR p.tipo LIKE '%%' OR p.razaoSocial "
                       "LIKE '%%' OR p.nomeFantasia LIKE '%%' OR p.cpfCnpj LIKE '%%' OR p.rgIe LIKE '%%' OR c.uf "
                       "LIKE '%%' OR c.cidade LIKE '%%' OR p.codCidade LIKE '%%' OR p.bairro LIKE '%%' OR "
                       "p.logradouro LIKE '%%' OR p.numero LIKE '%%' OR p.complemento LIKE '%%' OR p.cep LIKE '%%' "
                       "OR p.tel LIKE '%%' OR p.email LIKE '%%')"),
        QStringLiteral("ORDER BY p.razaoSocial")});
    if (busca.DBMemo) {
        busca.DBMemo->setVisible(false);
    }
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    Gravar(QStringLiteral("idPessoa"), d->FieldByName(QStringLiteral("Id. Fornecedor"))->Value());
    Gravar(QStringLiteral("razaoSocial"), d->FieldByName(QStringLiteral("Razão Social"))->Value());
    dbeCodFornecedor->setFocus(Qt::OtherFocusReason);
}

void TfchFornecedorProduto::btnProdutoClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection()) {
        return;
    }
    TlstAuxiliar busca(this, *q->Connection());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de produtos"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idProduto AS `Id. Produto`, g.tipo AS `Tipo`, p.codBarras AS `Cod. Barras`,"
                       " p.nome AS `Nome`, p.un AS `Unid.`, p.referencia AS `Referência`"),
        QStringLiteral("FROM produtos p LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto"),
        QStringLiteral("WHERE (p.idProduto LIKE '%%' OR g.tipo LIKE '%%' OR p.codBarras LIKE '%%' OR p.nome LIKE "
                       "'%%' OR p.un LIKE '%%' OR p.referencia LIKE '%%')"),
        QStringLiteral("ORDER BY p.idProduto")});
    if (busca.DBMemo) {
        busca.DBMemo->setVisible(false);
    }
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    Gravar(QStringLiteral("idProduto"), d->FieldByName(QStringLiteral("Id. Produto"))->Value());
    Gravar(QStringLiteral("nome"), d->FieldByName(QStringLiteral("Nome"))->Value());
    dbeCodFornecedor->setFocus(Qt::OtherFocusReason);
}

bool TfchFornecedorProduto::Recusa(const QString &mensagem, QWidget *controle)
{
    // Asked as a question whose answer changes nothing: the screen stays open.
    ShowMessageBox(mensagem, windowTitle(), MsgFlags::Question);
    if (controle) {
        controle->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

bool TfchFornecedorProduto::Validar()
{
    if (DM1 && DM1->zqProdutos && DM1->zqProdutos->Active()) {
        if (Valor(QStringLiteral("idProduto")).isEmpty()) {
            Gravar(QStringLiteral("idProduto"), UFornecedorProduto_Valor(DM1->zqProdutos, "idProduto"));
            Gravar(QStringLiteral("nome"), UFornecedorProduto_Valor(DM1->zqProdutos, "nome"));
        }
        if (Valor(QStringLiteral("idPessoa")).isEmpty()) {
            return Recusa(QStringLiteral("Selecione o fornecedor"), btnFornecedor);
        }
    }
    if (DM1 && DM1->zqPessoas && DM1->zqPessoas->Active()) {
        if (Valor(QStringLiteral("idPessoa")).isEmpty()) {
            Gravar(QStringLiteral("idPessoa"), UFornecedorProduto_Valor(DM1->zqPessoas, "idPessoa"));
            Gravar(QStringLiteral("razaoSocial"), UFornecedorProduto_Valor(DM1->zqPessoas, "razaoSocial"));
        }
        if (Valor(QStringLiteral("idProduto")).isEmpty()) {
            return Recusa(QStringLiteral("Selecione o produto"), btnProduto);
        }
    }
    if (Valor(QStringLiteral("codFornecedor")).isEmpty()) {
        return Recusa(QStringLiteral("Informe o código do fornecedor"), dbeCodFornecedor);
    }
    return true;
}
