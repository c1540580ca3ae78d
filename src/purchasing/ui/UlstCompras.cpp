#include "purchasing/ui/UlstCompras.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBDateEditEx.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/IrParaLinha.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "finance/UFinanceiro.h"
#include "purchasing/UCompras.h"
#include "purchasing/ui/TelasCompras.h"
#include "purchasing/ui/UrptPedidoCompra.h"
#include "shell/ListaContasCaixa.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTime>
#include <QTimer>

namespace {

bool UlstCompras_Finalizado(const QString &status)
{
    return status.trimmed().toUpper() == QLatin1String("F");
}

int UlstCompras_Busca(TlstAuxiliar &busca)
{
    return ExecutarBuscaCompras ? ExecutarBuscaCompras(busca) : busca.exec();
}

// The intervals field takes only what an intervals text can hold; keys that type nothing
// (moving, deleting, shortcuts) pass. Entering it selects the intervals shown, so that typing
// replaces the pre-filled "30" instead of making it "3030".
class UlstCompras_FiltroIntervalo : public QObject
{
public:
    explicit UlstCompras_FiltroIntervalo(QLineEdit *edit) : QObject(edit), m_edit(edit) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit && event->type() == QEvent::FocusIn && !m_edit->isReadOnly()) {
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, m_edit, [e = m_edit] {
                if (e->hasFocus()) {
                    e->selectAll();
                }
            });
        }
        if (watched == m_edit && event->type() == QEvent::KeyPress) {
            const QString t = static_cast<QKeyEvent *>(event)->text();
            if (!t.isEmpty() && t.at(0).isPrint() && !TeclaAceitaIntervaloCompra(m_edit->text(), t.at(0))) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit *m_edit;
};

// Finished orders in green text.
class UlstCompras_Aparencia : public QStyledItemDelegate
{
public:
    UlstCompras_Aparencia(QObject *parent, TDataSet *query) : QStyledItemDelegate(parent), m_query(query) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_query || !m_query->Active() || index.row() >= m_query->RecordCount()) {
            return;
        }
        const TField *f = m_query->FindField(QStringLiteral("status"));
        if (f && UlstCompras_Finalizado(m_query->RowValue(index.row(), f).toString())) {
            option->palette.setColor(QPalette::Text, QColor(Qt::darkGreen));
        }
    }

private:
    QPointer<TDataSet> m_query;
};

QStringList UlstCompras_SqlFornecedores()
{
    return {QStringLiteral("SELECT p.idPessoa AS `Id. Fornecedor`, p.tipo AS `Tipo`, p.razaoSocial AS `Razão Social`,"),
            QStringLiteral("  p.cpfCnpj AS `CPF / CNPJ`, p.rgIe AS `RG / IE`, c.uf AS `UF`, c.cidade AS `Cidade`,"),
            QStringLiteral("  p.codCidade AS `Cod. Cidade`, p.bairro AS `Bairro`, p.logradouro AS `Logradouro`,"),
            QStringLiteral("  p.numero AS `Número`, p.complemento AS `Complemento`, p.cep AS `cep`,"),
            QStringLiteral("  p.tel AS `Telefone`, p.cel AS `Celular`, p.email AS `e-mail`"),
            QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
            QStringLiteral("WHERE p.tpFornecedor = 'S' AND (p.idPessoa LIKE '%%' OR p.tipo LIKE '%%' OR"),
            QStringLiteral("  p.razaoSocial LIKE '%%' OR p.cpfCnpj LIKE '%%' OR p.rgIe LIKE '%%' OR c.uf LIKE '%%' OR"),
            QStringLiteral("  c.cidade LIKE '%%' OR p.codCidade LIKE '%%' OR p.bairro LIKE '%%' OR"),
            QStringLiteral("  p.logradouro LIKE '%%' OR p.numero LIKE '%%' OR p.complemento LIKE '%%' OR"),
            QStringLiteral("  p.cep LIKE '%%' OR p.tel LIKE '%%' OR p.cel LIKE '%%' OR p.email LIKE '%%')"),
            QStringLiteral("ORDER BY p.razaoSocial")};
}

} // namespace

void RegistrarDireitosCompras()
{
    const QString grupo = QStringLiteral("Compras");
    const char *const botoes[][3] = {{"lstCompras", "BtnAdd", "Adicionar Pedido de Compra"},
                                     {"lstCompras", "BtnEdit", "Editar Pedido de Compra"},
                                     {"lstCompras", "BtnDelete", "Apagar Pedido de Compra"},
                                     {"lstCompras", "BtnPrint", "Imprimir Pedido de Compra"},
                                     {"fmdCompras", "BtnAdd", "Adicionar Item do Pedido de Compra"},
                                     {"fmdCompras", "BtnEdit", "Editar Item do Pedido de Compra"},
                                     {"fmdCompras", "BtnDelete", "Apagar Item do Pedido de Compra"},
                                     {"fmdCompras", "BtnOk", "Salvar Pedido de Compra"},
                                     {"fchCompras", "BtnOk", "Salvar Item do Pedido de Compra"}};
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra(
            {QString::fromLatin1(b[0]), QString::fromLatin1(b[1]), QString::fromUtf8(b[2]), grupo});
    }
}

int ProximoItemCompra(const TDataSet &itens)
{
    return TelasCompras_ProximoItem(itens);
}

// ---- list -------------------------------------------------------------------------------------

TlstCompras::TlstCompras()
{
    setWindowTitle(QStringLiteral("Lista de Compras"));
    SetZQMestre(DM1 ? DM1->zqCompras : nullptr);
    Ficha = TFormClass::Of<TfmdCompras>();

    auto *filtros = new QWidget(this);
    filtros->setObjectName(QStringLiteral("pnlFiltros"));
    auto *h = new QHBoxLayout(filtros);
    h->setContentsMargins(4, 4, 4, 4);
    TelasCompras_Periodo(filtros, h, edtDtInicio, edtDtFim);
    cbSituacao = TelasCompras_Combo(filtros, "cbSituacao");
    cbSituacao->SetItems({QStringLiteral("Todos"), QStringLiteral("[A] Aberto"), QStringLiteral("[F] Finalizado")});
    cbSituacao->SetItemIndex(1);
    h->addWidget(new QLabel(QStringLiteral("Situação"), filtros));
    h->addWidget(cbSituacao);
    h->addStretch(1);
    m_layout->insertWidget(0, filtros);

    disconnect(BtnDelete, &QPushButton::clicked, this, &TlstBase::BtnDeleteClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TlstCompras::BtnDeleteClickCompras);
    DefinirAcao(BtnDelete, [this] { BtnDeleteClickCompras(); });
    disconnect(BtnPrint, &QPushButton::clicked, this, &TlstBase::BtnPrintClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TlstCompras::BtnPrintClickCompras);
    connect(BtnLocalizar, &QPushButton::clicked, this, &TlstCompras::BtnLocalizarClick);
    connect(edtDtInicio, &QDateEdit::dateChanged, this, &TlstCompras::AplicarFiltro);
    connect(edtDtFim, &QDateEdit::dateChanged, this, &TlstCompras::AplicarFiltro);
    cxGrid1->setItemDelegate(new UlstCompras_Aparencia(cxGrid1, ZQMestre()));
}

void TlstCompras::FormShow()
{
    TlstBase::FormShow();
    AplicarFiltro();
}

void TlstCompras::AplicarFiltro()
{
    Guard("AplicarFiltro", [this] {
        TDataSet *q = ZQMestre();
        if (!q) {
            return;
        }
        QStringList linhas = q->SQL();
        if (linhas.size() < 8) {
            throw Exception(QStringLiteral("O texto da consulta não tem a linha do filtro."));
        }
        const QString status = TelasCompras_Codigo(cbSituacao);
        linhas[4] = QStringLiteral("WHERE c.dtEmissao BETWEEN :cmpIni AND :cmpFim") +
                    (status.isEmpty() ? QString() : QStringLiteral(" AND c.status = :cmpStatus"));
        q->Close();
        q->SetSQL(linhas);
        q->SetParam(QStringLiteral("cmpIni"), edtDtInicio->date());
        q->SetParam(QStringLiteral("cmpFim"), edtDtFim->date());
        if (!status.isEmpty()) {
            q->SetParam(QStringLiteral("cmpStatus"), status);
        }
        q->Open();
        SetZQMestre(q);
    });
}

void TlstCompras::BtnDeleteClickCompras()
{
    TDataSet *q = ZQMestre();
    if (q && q->Active() && !q->IsEmpty()) {
        const QModelIndex current = cxGrid1->currentIndex();
        if (current.isValid() && current.row() + 1 != q->RecNo()) {
            q->SetRecNo(current.row() + 1);
        }
        if (UlstCompras_Finalizado(TelasCompras_Campo(q, "status"))) {
            return;
        }
    }
    TlstBase::BtnDeleteClick();
}

void TlstCompras::BtnPrintClickCompras()
{
    Guard("BtnPrintClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Active() || q->IsEmpty() || !PodeAgir(BtnPrint)) {
            return;
        }
        const QModelIndex current = cxGrid1->currentIndex();
        if (current.isValid() && current.row() + 1 != q->RecNo()) {
            q->SetRecNo(current.row() + 1);
        }
        TrptPedidoCompra rpt(this);
        rpt.hide();
        rpt.ImprimirPedido(q->FieldByName(QStringLiteral("idCompra"))->AsInt64());
    });
}

void TlstCompras::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection() || !q->Active()) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Busca"));
        TDataSet *z = busca.zrqAuxiliar;
        z->SetSQL(QStringList{
            QStringLiteral("SELECT c.idCompra AS `Código`, c.idPessoa AS `Cód. Fornecedor`, c.status AS `Status`,"),
            QStringLiteral(
                "  p.razaoSocial AS `Razão Social`, c.dtEmissao AS `Dt. Emissão`, c.hrEmissao AS `Hr. Emissão`,"),
            QStringLiteral("  p.logradouro AS `Logradouro`, p.bairro AS `Bairro`, p.numero AS `Número`,"),
            QStringLiteral("  p.complemento AS `Complemento`, p.cep AS `Cep`, ci.cidade AS `Cidade`, ci.uf AS `UF`,"),
            QStringLiteral("  p.email AS `Email`, p.tel AS `Tel`, p.cel AS `Cel`, c.vTotal AS `Total`"),
            QStringLiteral("FROM compras c JOIN pessoas p ON p.idPessoa = c.idPessoa"),
            QStringLiteral("JOIN cidades ci ON ci.codCidade = p.codCidade"),
            QStringLiteral("WHERE (c.idCompra LIKE '%%' OR c.idPessoa LIKE '%%' OR c.status LIKE '%%' OR"),
            QStringLiteral("  p.razaoSocial LIKE '%%' OR c.dtEmissao LIKE '%%' OR c.hrEmissao LIKE '%%' OR"),
            QStringLiteral("  p.logradouro LIKE '%%' OR p.bairro LIKE '%%' OR p.numero LIKE '%%' OR"),
            QStringLiteral("  p.complemento LIKE '%%' OR p.cep LIKE '%%' OR ci.cidade LIKE '%%' OR ci.uf LIKE '%%' OR"),
            QStringLiteral("  p.email LIKE '%%' OR p.tel LIKE '%%' OR p.cel LIKE '%%' OR c.vTotal LIKE '%%')"),
            QStringLiteral("ORDER BY c.idCompra")});
        if (UlstCompras_Busca(busca) != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        IrParaLinha(*q, q->FieldByName(QStringLiteral("idCompra")),
                    z->FieldByName(QStringLiteral("Código"))->AsString(), cxGrid1);
    });
}

// ---- order window -----------------------------------------------------------------------------

TfmdCompras::TfmdCompras()
{
    setWindowTitle(QStringLiteral("Pedido de Compras"));
    TDataSet *q = DM1 ? DM1->zqCompras : nullptr;
    SetZQMestre(q, QStringLiteral("idCompra"));
    SetZQDetalhe(DM1 ? DM1->zqItensCompras : nullptr);
    Ficha = TFormClass::Of<TfchCompras>();

    auto *situacao = new QWidget(Campos);
    auto *hs = new QHBoxLayout(situacao);
    hs->setContentsMargins(0, 0, 0, 0);
    rbAberto = new QRadioButton(QStringLiteral("Aberto"), situacao);
    rbAberto->setObjectName(QStringLiteral("rbAberto"));
    rbFinalizado = new QRadioButton(QStringLiteral("Finalizado"), situacao);
    rbFinalizado->setObjectName(QStringLiteral("rbFinalizado"));
    auto *grupo = new QButtonGroup(situacao);
    grupo->addButton(rbAberto);
    grupo->addButton(rbFinalizado);
    hs->addWidget(rbAberto);
    hs->addWidget(rbFinalizado);
    AddCampo(QStringLiteral("Situação"), situacao);

    auto *linha = new QWidget(Campos);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    btnFornecedor = new QPushButton(QStringLiteral(". . ."), linha);
    btnFornecedor->setObjectName(QStringLiteral("btnFornecedor"));
    edtRazaoSocial = TelasCompras_Edit(linha, q, "edtRazaoSocial", "razaoSocial", true);
    h->addWidget(btnFornecedor);
    h->addWidget(edtRazaoSocial, 1);
    AddCampo(QStringLiteral("Fornecedor"), linha, 2);
    edtCidade = TelasCompras_Edit(Campos, q, "edtCidade", "cidade", true);
    AddCampo(QStringLiteral("Cidade"), edtCidade);
    edtUf = TelasCompras_Edit(Campos, q, "edtUf", "uf", true);
    AddCampo(QStringLiteral("UF"), edtUf);
    edtDtEmissao = new TDBDateEditEx(Campos);
    edtDtEmissao->setObjectName(QStringLiteral("edtDtEmissao"));
    edtDtEmissao->SetField(DataSetFieldBinding(q, QStringLiteral("dtEmissao")));
    AddCampo(QStringLiteral("Dt. Emissão"), edtDtEmissao);
    edtHrEmissao = TelasCompras_Edit(Campos, q, "edtHrEmissao", "hrEmissao", false);
    AddCampo(QStringLiteral("Hr. Emissão"), edtHrEmissao);
    edtPraso = TelasCompras_Edit(Campos, q, "edtPraso", "praso", false);
    edtPraso->SetDecimais(0);
    AddCampo(QStringLiteral("Prazo"), edtPraso);
    cbNatOp = TelasCompras_Combo(Campos, "cbNatOp");
    AddCampo(QStringLiteral("Nat. Operação"), cbNatOp);
    cbEstoque = TelasCompras_Combo(Campos, "cbEstoque");
    AddCampo(QStringLiteral("Estoque"), cbEstoque);
    edtTotal = TelasCompras_Edit(Campos, q, "edtTotal", "vTotal", true);
    AddCampo(QStringLiteral("Total"), edtTotal);

    // Parcelamento
    cbCaixa = TelasCompras_Combo(Campos, "cbCaixa");
    AddCampo(QStringLiteral("Caixa"), cbCaixa);
    cbContaCaixa = TelasCompras_Combo(Campos, "cbContaCaixa");
    AddCampo(QStringLiteral("Conta Caixa"), cbContaCaixa);
    cbEntrada = TelasCompras_Combo(Campos, "cbEntrada");
    cbEntrada->SetItems({QStringLiteral("SIM"), QStringLiteral("NÃO")});
    AddCampo(QStringLiteral("Entrada"), cbEntrada);
    cbTipoPgEnt = TelasCompras_Combo(Campos, "cbTipoPgEnt");
    AddCampo(QStringLiteral("Tipo Pgto. da entrada"), cbTipoPgEnt);
    edtVEntrada = TelasCompras_Edit(Campos, q, "edtVEntrada", "vEntrada", false);
    edtVEntrada->SetDecimais(2);
    AddCampo(QStringLiteral("Valor da entrada"), edtVEntrada);
    spnParcelas = new QSpinBox(Campos);
    spnParcelas->setObjectName(QStringLiteral("spnParcelas"));
    spnParcelas->setRange(0, 48);
    AddCampo(QStringLiteral("Parcelamento"), spnParcelas);
    edtVParcela = TelasCompras_Edit(Campos, q, "edtVParcela", "vParcela", true);
    AddCampo(QStringLiteral(" X "), edtVParcela);
    cbTipoPgPar = TelasCompras_Combo(Campos, "cbTipoPgPar");
    AddCampo(QStringLiteral("Tipo Pgto. da parcela"), cbTipoPgPar);
    edtIntervalo = TelasCompras_Edit(Campos, q, "edtIntervalo", "intervalo", false);
    AddCampo(QStringLiteral("Intervalo parcelas"), edtIntervalo, 2);
    mmObs = new QPlainTextEdit(Campos);
    mmObs->setObjectName(QStringLiteral("mmObs"));
    mmObs->setMaximumHeight(60);
    AddCampo(QStringLiteral("Observações"), mmObs, 4);

    disconnect(BtnOk, &QPushButton::clicked, this, &TfmdMestreDetalhe::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfmdCompras::Salvar);
    DefinirAcao(BtnOk, [this] { Salvar(); });
    disconnect(BtnAdd, &QPushButton::clicked, this, &TfmdMestreDetalhe::BtnAddClick);
    connect(BtnAdd, &QPushButton::clicked, this, &TfmdCompras::BtnAddClickCompras);
    DefinirAcao(BtnAdd, [this] { BtnAddClickCompras(); });
    connect(btnFornecedor, &QPushButton::clicked, this, &TfmdCompras::btnFornecedorClick);
    connect(BtnLocalizar, &QPushButton::clicked, this, &TfmdCompras::BtnLocalizarClickCompras);
    connect(cbEntrada, &QComboBox::currentIndexChanged, this,
            [this] { Guard("cbEntradaChange", [this] { entradaAlterada(); }); });
    connect(spnParcelas, &QSpinBox::valueChanged, this, [this](int n) {
        Guard("spnParcelasChange", [this, n] {
            TDataSet *m = ZQMestre();
            if (m_carregando || FSomenteLeitura || !m) {
                return;
            }
            editar();
            m_carregando = true;
            m->FieldByName(QStringLiteral("intervalo"))->SetValue(IntervalosPadraoCompra(n));
            m->FieldByName(QStringLiteral("qtdeParcelas"))->SetValue(n);
            m_carregando = false;
            CalcularTotais();
        });
    });
    edtIntervalo->installEventFilter(new UlstCompras_FiltroIntervalo(edtIntervalo));
    // A header already posted and out of edit goes back into edit when typed in; otherwise
    // leaving the field would drop the text (and the intervals would not reach the count).
    for (TDBEditEx *e : {edtIntervalo, edtVEntrada, edtPraso, edtHrEmissao}) {
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            TDataSet *m = ZQMestre();
            if (m_carregando || FSomenteLeitura || !m || m->State() != TDataSetState::dsBrowse) {
                return;
            }
            // Going into edit shows the row's value again: the key just typed is kept.
            const QString texto = e->text();
            const int cursor = e->cursorPosition();
            editar();
            if (e->text() != texto) {
                e->setText(texto);
                e->setCursorPosition(cursor);
            }
        });
    }
    connect(mmObs, &QPlainTextEdit::textChanged, this, [this] {
        TDataSet *m = ZQMestre();
        if (!m_carregando && !FSomenteLeitura && m && m->Active()) {
            if (TField *f = m->FindField(QStringLiteral("obs")); f && f->AsString() != mmObs->toPlainText()) {
                editar();
                f->SetValue(mmObs->toPlainText());
            }
        }
    });
    if (q) {
        connect(q, &TDataSet::FieldChanged, this, [this](TField *f) { campoAlterado(f); });
    }
    if (TDataSet *d = ZQDetalhe()) {
        // An item saved or deleted in its form changes the order's totals.
        connect(d, &TDataSet::DataReset, this, [this] { CalcularTotais(); });
        connect(d, &TDataSet::RowUpdated, this, [this] { CalcularTotais(); });
    }
}

void TfmdCompras::FormCreate()
{
    TfmdMestreDetalhe::FormCreate();
    Guard("FormCreate", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Active() || !q->Connection()) {
            return;
        }
        m_carregando = true;
        TConexao &c = *q->Connection();
        cbEstoque->SetItems(
            TelasCompras_Itens(c, QStringLiteral("SELECT idEstoque, descricao FROM estoque WHERE status = 'A'")));
        cbEstoque->setCurrentIndex(-1);
        cbNatOp->SetItems(TelasCompras_Itens(
            c, QStringLiteral("SELECT idNatOp, descricao FROM nat_op WHERE tipo = 'E' ORDER BY descricao")));
        cbNatOp->SetItemIndex(0);
        QStringList caixas = GetListaCaixas(IdOperadorLogado);
        if (caixas.size() > 1) {
            caixas.removeFirst(); // the combined "Geral" entry
        }
        cbCaixa->SetItems(caixas);
        cbCaixa->setCurrentIndex(-1);
        cbContaCaixa->SetItems(GetListaContasCaixa(QStringLiteral("D"), 2, c));
        cbContaCaixa->setCurrentIndex(-1);
        const QStringList tipos = GetListaTipoPg();
        cbTipoPgEnt->SetItems(tipos);
        cbTipoPgPar->SetItems(tipos);
        cbTipoPgEnt->SetIndexByCode(TelasCompras_Campo(q, "codTipoPgEnt"), -1);
        cbTipoPgPar->SetIndexByCode(TelasCompras_Campo(q, "codTipoPgPar"), -1);

        const QString status = TelasCompras_Campo(q, "status");
        FSomenteLeitura = UlstCompras_Finalizado(status);
        rbAberto->setChecked(status.toUpper() == QLatin1String("A"));
        rbFinalizado->setChecked(FSomenteLeitura);
        if (q->State() == TDataSetState::dsInsert) {
            q->FieldByName(QStringLiteral("dtEmissao"))->SetValue(QDate::currentDate());
            q->FieldByName(QStringLiteral("hrEmissao"))->SetValue(QTime::currentTime());
        }
        spnParcelas->setValue(q->FieldByName(QStringLiteral("qtdeParcelas"))->AsInteger());
        cbEntrada->SetItemIndex(TelasCompras_Campo(q, "entrada").toUpper() == QLatin1String("S") ? 0 : 1);
        mmObs->setPlainText(TelasCompras_Campo(q, "obs"));
        m_carregando = false;
        entradaAlterada();
        if (FSomenteLeitura) {
            for (QWidget *w : std::initializer_list<QWidget *>{BtnAdd, BtnDelete, BtnEdit, BtnOk, btnFornecedor,
                                                               rbAberto, rbFinalizado}) {
                w->setEnabled(false);
            }
            edtDtEmissao->setReadOnly(true);
            edtHrEmissao->SetReadOnlyEx(true);
        }
    });
}

void TfmdCompras::FormShow()
{
    TfmdMestreDetalhe::FormShow();
    if (btnFornecedor->isEnabled()) {
        btnFornecedor->setFocus(Qt::OtherFocusReason);
    }
}

void TfmdCompras::editar()
{
    TelasCompras_Editar(ZQMestre());
}

void TfmdCompras::entradaAlterada()
{
    if (m_carregando) {
        return;
    }
    const bool sim = cbEntrada->currentIndex() == 0;
    cbTipoPgEnt->setEnabled(sim && !FSomenteLeitura);
    edtVEntrada->SetReadOnlyEx(!sim || FSomenteLeitura);
    TDataSet *m = ZQMestre();
    if (!sim && !FSomenteLeitura && m && m->Active() && !m->IsEmpty()) {
        TField *f = m->FieldByName(QStringLiteral("vEntrada"));
        if (f->IsNull() || f->AsCurrency() != Currency()) {
            editar();
            f->SetAsCurrency(Currency());
        }
    }
}

void TfmdCompras::campoAlterado(TField *campo)
{
    if (m_carregando || FSomenteLeitura || !campo) {
        return;
    }
    const QString nome = campo->FieldName();
    if (nome.compare(QLatin1String("intervalo"), Qt::CaseInsensitive) == 0) {
        QString texto = campo->AsString();
        const int n = ContarParcelasCompra(texto);
        m_carregando = true;
        if (texto != campo->AsString()) {
            campo->SetValue(texto);
        }
        ZQMestre()->FieldByName(QStringLiteral("qtdeParcelas"))->SetValue(n);
        spnParcelas->setValue(n);
        // The edit is writing this field now and does not read it back: show the trimmed text.
        if (edtIntervalo->text() != texto) {
            edtIntervalo->setText(texto);
        }
        m_carregando = false;
        CalcularTotais();
    } else if (nome.compare(QLatin1String("vEntrada"), Qt::CaseInsensitive) == 0) {
        CalcularTotais();
    }
}

void TfmdCompras::CalcularTotais()
{
    TDataSet *m = ZQMestre();
    TDataSet *d = ZQDetalhe();
    if (m_carregando || FSomenteLeitura || !m || !m->Active() || m->IsEmpty()) {
        return;
    }
    Currency total;
    if (d && d->Active()) {
        const TField *st = d->FieldByName(QStringLiteral("subTotal"));
        const TField *fr = d->FieldByName(QStringLiteral("valFrete"));
        for (int i = 0; i < d->RecordCount(); ++i) {
            total +=
                Currency::fromSql(d->RowValue(i, st).toString()) + Currency::fromSql(d->RowValue(i, fr).toString());
        }
    }
    const int n = m->FieldByName(QStringLiteral("qtdeParcelas"))->AsInteger();
    const Currency entrada = m->FieldByName(QStringLiteral("vEntrada"))->AsCurrency();
    const Currency parcela = ValorParcelaCompra(total, entrada, n);
    TField *fTotal = m->FieldByName(QStringLiteral("vTotal"));
    TField *fParcela = m->FieldByName(QStringLiteral("vParcela"));
    if (fTotal->AsCurrency() == total && fParcela->AsCurrency() == parcela && !fTotal->IsNull()) {
        return;
    }
    m_carregando = true;
    editar();
    fTotal->SetAsCurrency(total);
    fParcela->SetAsCurrency(parcela);
    m_carregando = false;
}

bool TfmdCompras::ValidarCabecalho()
{
    TDataSet *q = ZQMestre();
    if (!q) {
        return false;
    }
    if (q->FieldByName(QStringLiteral("dtEmissao"))->IsNull()) {
        ShowMessageBox(QStringLiteral("Digite a Data de Emissão."), windowTitle(), MsgFlags::Error);
        edtDtEmissao->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (q->FieldByName(QStringLiteral("hrEmissao"))->IsNull()) {
        ShowMessageBox(QStringLiteral("Digite a Hora de Emissão."), windowTitle(), MsgFlags::Error);
        edtHrEmissao->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (TelasCompras_Campo(q, "idPessoa").isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione o Fornecedor."), windowTitle(), MsgFlags::Error);
        btnFornecedor->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The plan's choices are stored with the header even when nothing typed reopened it.
    editar();
    if (TelasCompras_Editando(q)) {
        m_carregando = true;
        q->FieldByName(QStringLiteral("entrada"))
            ->SetValue(cbEntrada->currentIndex() == 0 ? QStringLiteral("S") : QStringLiteral("N"));
        q->FieldByName(QStringLiteral("codTipoPgEnt"))->SetValue(TelasCompras_Codigo(cbTipoPgEnt));
        q->FieldByName(QStringLiteral("codTipoPgPar"))->SetValue(TelasCompras_Codigo(cbTipoPgPar));
        if (rbAberto->isChecked()) {
            q->FieldByName(QStringLiteral("status"))->SetValue(QStringLiteral("A"));
        }
        m_carregando = false;
    }
    return true;
}

void TfmdCompras::BtnAddClickCompras()
{
    bool valido = false;
    Guard("BtnAddClick", [this, &valido] {
        if (FSomenteLeitura || !PodeAgir(BtnAdd)) {
            return;
        }
        BtnAdd->setFocus(Qt::OtherFocusReason);
        valido = ValidarCabecalho();
    });
    if (valido) {
        TfmdMestreDetalhe::BtnAddClick();
    }
}

void TfmdCompras::BtnLocalizarClickCompras()
{
    Guard("BtnLocalizarClick", [this] {
        TDataSet *m = ZQMestre();
        TDataSet *d = ZQDetalhe();
        if (!m || !d || !m->Active() || !d->Active() || !m->Connection()) {
            return;
        }
        TField *chave = m->FindField(QStringLiteral("idCompra"));
        if (!chave || chave->IsNull()) {
            return;
        }
        TlstAuxiliar busca(this, *m->Connection());
        busca.setWindowTitle(QStringLiteral("Busca"));
        TDataSet *z = busca.zrqAuxiliar;
        // The order's key is the database's own integer; the typed text reaches the query only as
        // the dialog's bound parameter.
        z->SetSQL(QStringList{
            QStringLiteral("SELECT i.idItem AS `Item`, i.idProduto AS `Id Produto`, p.nome AS `Nome`,"),
            QStringLiteral("  i.qtde AS `Qtde.`, i.valUn AS `V. Unid.`, i.subTotal AS `Subtotal`"),
            QStringLiteral("FROM itens_compras i JOIN produtos p ON p.idProduto = i.idProduto"),
            QStringLiteral("WHERE i.idCompra = %1 AND (i.idItem LIKE '%%' OR i.idProduto LIKE '%%' OR")
                .arg(chave->AsInt64()),
            QStringLiteral("  p.nome LIKE '%%' OR i.qtde LIKE '%%' OR i.valUn LIKE '%%' OR i.subTotal LIKE '%%')"),
            QStringLiteral("ORDER BY i.idItem")});
        if (UlstCompras_Busca(busca) != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        IrParaLinha(*d, d->FindField(QStringLiteral("idItem")), z->FieldByName(QStringLiteral("Item"))->AsString(),
                    DBGridEx);
    });
}

void TfmdCompras::btnFornecedorClick()
{
    Guard("btnFornecedorClick", [this] {
        TDataSet *q = ZQMestre();
        if (FSomenteLeitura || !q || !q->Connection() || !q->Active()) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Fornecedores"));
        busca.zrqAuxiliar->SetSQL(UlstCompras_SqlFornecedores());
        TDataSet *z = busca.zrqAuxiliar;
        if (UlstCompras_Busca(busca) != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        editar();
        q->FieldByName(QStringLiteral("idPessoa"))->SetValue(z->FieldByName(QStringLiteral("Id. Fornecedor"))->Value());
        q->FieldByName(QStringLiteral("razaoSocial"))
            ->SetValue(z->FieldByName(QStringLiteral("Razão Social"))->Value());
        q->FieldByName(QStringLiteral("cidade"))->SetValue(z->FieldByName(QStringLiteral("Cidade"))->Value());
        q->FieldByName(QStringLiteral("uf"))->SetValue(z->FieldByName(QStringLiteral("UF"))->Value());
        if (BtnAdd->isEnabled()) {
            BtnAdd->setFocus(Qt::OtherFocusReason);
        }
    });
}

void TfmdCompras::Salvar()
{
    Guard("BtnOkClick", [this] {
        TDataSet *q = ZQMestre();
        if (FSomenteLeitura || !q || !q->Connection() || !PodeAgir(BtnOk)) {
            return;
        }
        BtnOk->setFocus(Qt::OtherFocusReason);
        if (!ValidarCabecalho()) {
            return;
        }
        const bool finalizar = rbFinalizado->isChecked();
        TFinalizacaoCompra f;
        if (finalizar) {
            f.IdEstoque = TelasCompras_CodigoNumero(cbEstoque);
            f.IdNatOp = TelasCompras_CodigoNumero(cbNatOp);
            f.IdCaixa = TelasCompras_CodigoNumero(cbCaixa);
            f.CodContasCaixa = TelasCompras_Codigo(cbContaCaixa);
            f.CodTipoPgEnt = TelasCompras_Codigo(cbTipoPgEnt);
            f.CodTipoPgPar = TelasCompras_Codigo(cbTipoPgPar);
            const Currency entrada = q->FieldByName(QStringLiteral("vEntrada"))->AsCurrency();
            const int parcelas = q->FieldByName(QStringLiteral("qtdeParcelas"))->AsInteger();
            TRespostaFinalizacaoCompra r = ValidarFinalizacaoCompra(f, entrada, parcelas);
            if (r.Finalizada) {
                f.GerarContas = ShowMessageBox(QStringLiteral("Deseja gerar o contas a pagar?"), windowTitle(),
                                               MsgFlags::Question) == MsgResult::Yes;
                r = ValidarFinalizacaoCompra(f, entrada, parcelas);
            }
            if (!r.Finalizada) {
                ShowMessageBox(r.Mensagem, windowTitle(), r.Erro ? MsgFlags::Error : MsgFlags::Information);
                QWidget *foco = r.Foco == TFocoFinalizacaoCompra::Estoque      ? static_cast<QWidget *>(cbEstoque)
                                : r.Foco == TFocoFinalizacaoCompra::Caixa      ? static_cast<QWidget *>(cbCaixa)
                                : r.Foco == TFocoFinalizacaoCompra::ContaCaixa ? static_cast<QWidget *>(cbContaCaixa)
                                                                               : static_cast<QWidget *>(edtVEntrada);
                foco->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        // The order is posted open and finished in the same unit: the entry movement, its items,
        // the payables and the "F" are committed once, or nothing of them stays.
        const TDataSet::TSnapshot antes = q->Snapshot();
        const bool gravado = ExecutarGravacao(
            q->Connection(),
            [this, q, finalizar, &f] {
                const qint64 id = q->FieldByName(QStringLiteral("idCompra"))->AsInt64();
                if (!TravarCompraAberta(*q->Connection(), id)) {
                    ShowMessageBox(QStringLiteral("O Pedido de Compra %1 já está finalizado.").arg(id), windowTitle(),
                                   MsgFlags::Information);
                    return false;
                }
                if (finalizar) {
                    q->FieldByName(QStringLiteral("status"))->SetValue(QStringLiteral("A"));
                }
                if (TelasCompras_Editando(q) && !ValidateAndPost(*q)) {
                    return false;
                }
                if (!finalizar) {
                    return true;
                }
                const qint64 idCompra = q->FieldByName(QStringLiteral("idCompra"))->AsInt64();
                const TRespostaFinalizacaoCompra r = FinalizarCompra(*DM1, idCompra, f);
                if (!r.Finalizada) {
                    if (!r.Mensagem.isEmpty()) {
                        ShowMessageBox(r.Mensagem, windowTitle(), r.Erro ? MsgFlags::Error : MsgFlags::Information);
                    }
                    return false;
                }
                // The row shows what the finishing stored.
                m_carregando = true;
                q->Edit();
                q->FieldByName(QStringLiteral("status"))->SetValue(QStringLiteral("F"));
                m_carregando = false;
                return ValidateAndPost(*q);
            },
            [q, &antes] { q->Restore(antes); });
        if (gravado) {
            Fechar();
        }
    });
}

// ---- item form --------------------------------------------------------------------------------

TfchCompras::TfchCompras()
{
    setWindowTitle(QStringLiteral("Ficha do Item"));
    TDataSet *q = DM1 ? DM1->zqItensCompras : nullptr;
    SetZQMestre(q, QStringLiteral("idItem"));

    auto *linha = new QWidget(Campos);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    edtIdProduto = TelasCompras_Edit(linha, q, "edtIdProduto", "idProduto", true);
    edtProduto = TelasCompras_Edit(linha, q, "edtProduto", "nome", true);
    btnProduto = new QPushButton(QStringLiteral("..."), linha);
    btnProduto->setObjectName(QStringLiteral("btnProduto"));
    h->addWidget(edtIdProduto);
    h->addWidget(edtProduto, 1);
    h->addWidget(btnProduto);
    AddCampo(QStringLiteral("Produto"), linha, 4);
    edtQtde = TelasCompras_Edit(Campos, q, "edtQtde", "qtde", false);
    edtQtde->SetDecimais(3);
    AddCampo(QStringLiteral("Quantidade"), edtQtde);
    cbInfoValorUn = new QCheckBox(QStringLiteral("Info. Valor UN"), Campos);
    cbInfoValorUn->setObjectName(QStringLiteral("cbInfoValorUn"));
    bool marcado = true;
    if (q && q->Connection()) {
        marcado = GetConfig(QStringLiteral("TfchCompras"), QStringLiteral("cbInfoValorUn"), true, *q->Connection())
                      .toString()
                      .compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
    }
    cbInfoValorUn->setChecked(marcado);
    AddCampo(QString(), cbInfoValorUn);
    edtValUn = TelasCompras_Edit(Campos, q, "edtValUn", "valUn", false);
    edtValUn->SetDecimais(3);
    AddCampo(QStringLiteral("Valor Un"), edtValUn);
    edtSubTotal = TelasCompras_Edit(Campos, q, "edtSubTotal", "subTotal", false);
    edtSubTotal->SetDecimais(2);
    AddCampo(QStringLiteral("Sub Total"), edtSubTotal);
    edtFrete = TelasCompras_Edit(Campos, q, "edtFrete", "valFrete", false);
    edtFrete->SetDecimais(2);
    AddCampo(QStringLiteral("Frete"), edtFrete);
    edtTotalParcial = TelasCompras_Edit(Campos, q, "edtTotalParcial", "totalParcial", true);
    AddCampo(QStringLiteral("Total Parcial"), edtTotalParcial);
    modoValor();

    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchCompras::Salvar);
    DefinirAcao(BtnOk, [this] { Salvar(); });
    connect(btnProduto, &QPushButton::clicked, this, &TfchCompras::btnProdutoClick);
    connect(cbInfoValorUn, &QCheckBox::toggled, this, [this] { modoValor(); });
    if (q) {
        connect(q, &TDataSet::FieldChanged, this, [this](TField *f) {
            if (!f || m_calculando) {
                return;
            }
            for (const char *n : {"qtde", "valUn", "subTotal", "valFrete"}) {
                if (f->FieldName().compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
                    Guard("CalcularItem", [this] { CalcularItem(); });
                    return;
                }
            }
        });
    }
}

void TfchCompras::modoValor()
{
    const bool unitario = cbInfoValorUn->isChecked();
    edtValUn->SetReadOnlyEx(!unitario);
    edtSubTotal->SetReadOnlyEx(unitario);
}

void TfchCompras::FormShow()
{
    TfchBase::FormShow();
    TDataSet *q = ZQMestre();
    if (q && q->State() == TDataSetState::dsInsert) {
        btnProdutoClick();
    } else {
        CalcularItem();
    }
}

void TfchCompras::CalcularItem()
{
    TDataSet *q = ZQMestre();
    if (!TelasCompras_Editando(q)) {
        return;
    }
    const Currency qtde = q->FieldByName(QStringLiteral("qtde"))->AsCurrency();
    const Currency valUn = q->FieldByName(QStringLiteral("valUn"))->AsCurrency();
    const Currency subTotal = q->FieldByName(QStringLiteral("subTotal"))->AsCurrency();
    const Currency frete = q->FieldByName(QStringLiteral("valFrete"))->AsCurrency();
    m_calculando = true;
    if (cbInfoValorUn->isChecked()) {
        q->FieldByName(QStringLiteral("subTotal"))->SetAsCurrency(SubTotalItemCompra(qtde, valUn));
    } else {
        q->FieldByName(QStringLiteral("valUn"))->SetAsCurrency(ValorUnitarioItemCompra(qtde, subTotal, frete, valUn));
    }
    m_calculando = false;
}

void TfchCompras::btnProdutoClick()
{
    Guard("btnProdutoClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection() || !TelasCompras_Editando(q)) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Produtos"));
        TDataSet *z = busca.zrqAuxiliar;
        z->SetSQL(QStringList{
            QStringLiteral("SELECT p.idProduto AS `Id. Produto`, g.tipo AS `Tipo`, p.codBarras AS `Cod. Barras`,"),
            QStringLiteral("  p.nome AS `Nome`, p.un AS `Unid.`, p.valCompra AS `Preço`, e.estoque AS `Estoque`,"),
            QStringLiteral("  p.referencia AS `Referência`, g.descricao AS `grupo`"),
            QStringLiteral("FROM produtos p LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto"),
            QStringLiteral("LEFT JOIN produtos_estoque e ON e.idProduto = p.idProduto"),
            QStringLiteral("WHERE p.status = 'A' AND p.tpManufatura = 'T'"),
            QStringLiteral("  AND (p.idProduto LIKE '%%' OR g.tipo LIKE '%%' OR p.codBarras LIKE '%%' OR"),
            QStringLiteral("  p.nome LIKE '%%' OR p.un LIKE '%%' OR p.valVenda LIKE '%%' OR e.estoque LIKE '%%' OR"),
            QStringLiteral("  p.referencia LIKE '%%' OR g.descricao LIKE '%%' OR p.valCompra LIKE '%%')"),
            QStringLiteral("ORDER BY p.nome")});
        if (UlstCompras_Busca(busca) != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        const QVariant preco = z->FieldByName(QStringLiteral("Preço"))->Value();
        m_calculando = true;
        q->FieldByName(QStringLiteral("idProduto"))->SetValue(z->FieldByName(QStringLiteral("Id. Produto"))->Value());
        q->FieldByName(QStringLiteral("nome"))->SetValue(z->FieldByName(QStringLiteral("Nome"))->Value());
        q->FieldByName(QStringLiteral("valUn"))->SetValue(preco);
        q->FieldByName(QStringLiteral("qtde"))->SetValue(1);
        if (!cbInfoValorUn->isChecked()) {
            q->FieldByName(QStringLiteral("subTotal"))->SetValue(preco);
        }
        m_calculando = false;
        CalcularItem();
        edtQtde->setFocus(Qt::OtherFocusReason);
    });
}

void TfchCompras::Salvar()
{
    bool valido = false;
    Guard("BtnOkClick", [this, &valido] {
        TDataSet *q = ZQMestre();
        if (!Atualizavel(q) || !PodeAgir(BtnOk)) {
            return;
        }
        BtnOk->setFocus(Qt::OtherFocusReason);
        if (!TelasCompras_Editando(q)) {
            valido = true;
            return;
        }
        if (TelasCompras_Campo(q, "idProduto").isEmpty()) {
            ShowMessageBox(QStringLiteral("Selecione um Produto."), windowTitle(), MsgFlags::Error);
            btnProduto->setFocus(Qt::OtherFocusReason);
            return;
        }
        const TField *qtde = q->FieldByName(QStringLiteral("qtde"));
        if (qtde->IsNull() || qtde->AsCurrency() <= Currency()) {
            ShowMessageBox(QStringLiteral("A quantidade deve ser maior que zero."), windowTitle(),
                           MsgFlags::Information);
            edtQtde->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (q->Connection()) {
            SetConfig(QStringLiteral("TfchCompras"), QStringLiteral("cbInfoValorUn"), cbInfoValorUn->isChecked(), false,
                      *q->Connection());
        }
        if (TDataSet *m = q->MasterSource(); m && q->FieldByName(QStringLiteral("idCompra"))->IsNull()) {
            q->FieldByName(QStringLiteral("idCompra"))->SetValue(m->FieldByName(QStringLiteral("idCompra"))->Value());
        }
        if (q->FieldByName(QStringLiteral("idItem"))->IsNull()) {
            q->FieldByName(QStringLiteral("idItem"))->SetValue(ProximoItemCompra(*q));
        }
        valido = true;
    });
    if (valido) {
        TfchBase::BtnOkClick();
    }
}
