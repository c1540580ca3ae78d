#include "fiscal/ui/UfmdMovimentacaoNFe.h"

#include "core/CodedItems.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "database/UDM1.h"
#include "finance/UFinanceiro.h"
#include "fiscal/RegrasEditorNota.h"
#include "fiscal/ui/UfchMovimentacaoNFe.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UfchBase.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

namespace {

const QStringList &UfmdMovimentacaoNFe_Situacoes()
{
    static const QStringList l{QStringLiteral("[M] Montando"), QStringLiteral("[E] Normal"),
                               QStringLiteral("[C] Cancelado")};
    return l;
}

const QStringList &UfmdMovimentacaoNFe_Finalidades()
{
    static const QStringList l{QStringLiteral("[1] Normal"), QStringLiteral("[2] Complementar"),
                               QStringLiteral("[3] Ajuste"), QStringLiteral("[4] Devolução")};
    return l;
}

const QStringList &UfmdMovimentacaoNFe_Fretes()
{
    static const QStringList l{QStringLiteral("[0] Contratação por conta do Emitente (CIF)"),
                               QStringLiteral("[1] Contratação por conta do Destinatário (FOB)"),
                               QStringLiteral("[2] Contratação por conta de Terceiros"),
                               QStringLiteral("[3] Transporte Próprio por conta do Emitente"),
                               QStringLiteral("[4] Transporte Próprio por conta do Destinatário"),
                               QStringLiteral("[9] Sem frete")};
    return l;
}

QStringList UfmdMovimentacaoNFe_Itens(const QComboBox *cb)
{
    QStringList l;
    for (int i = 0; i < cb->count(); ++i) {
        l << cb->itemText(i);
    }
    return l;
}

// Positions a combo on a code without it counting as the user's choice.
void UfmdMovimentacaoNFe_Posicionar(QComboBox *cb, const QString &codigo, int padrao)
{
    const QSignalBlocker bloqueio(cb);
    cb->setCurrentIndex(IndexOfBracketCode(UfmdMovimentacaoNFe_Itens(cb), codigo, padrao, false));
}

QLabel *UfmdMovimentacaoNFe_Rotulo(QWidget *area, QWidget *controle)
{
    for (QLabel *l : area->findChildren<QLabel *>()) {
        if (l->buddy() == controle) {
            return l;
        }
    }
    return nullptr;
}

} // namespace

TfmdMovimentacaoNFe::TfmdMovimentacaoNFe()
{
    setWindowTitle(QStringLiteral("Nota fiscal"));
    SetZQMestre(DM1->zqMovimentacao, QStringLiteral("idMovimentacao"));
    SetZQDetalhe(DM1->zqItens);
    Ficha = TFormClass::Of<TfchMovimentacaoNFe>();

    edtChaveNFe =
        AddDBEdit(QStringLiteral("edtChaveNFe"), QStringLiteral("Chave da NFe"), QStringLiteral("chaveNFe"), 2);
    cbNatOp = new QComboBox(Campos);
    cbNatOp->setObjectName(QStringLiteral("cbNatOp"));
    AddCampo(QStringLiteral("Natureza de Operação"), cbNatOp, 2);
    cbDocProprio = new QComboBox(Campos);
    cbDocProprio->setObjectName(QStringLiteral("cbDocProprio"));
    AddCampo(QStringLiteral("D. Próprio"), cbDocProprio);
    cbSituacao = new QComboBox(Campos);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    AddCampo(QStringLiteral("Situação"), cbSituacao);
    cbFinalidade = new QComboBox(Campos);
    cbFinalidade->setObjectName(QStringLiteral("cbFinalidade"));
    AddCampo(QStringLiteral("Finalidade"), cbFinalidade);
    TDBEditEx *especie = AddDBEdit(QStringLiteral("edtEspecie"), QStringLiteral("Espécie"), QStringLiteral("especie"));
    especie->SetReadOnlyEx(true);
    edtSerie = AddDBEdit(QStringLiteral("edtSerie"), QStringLiteral("Série"), QStringLiteral("serie"));
    edtAidf = AddDBEdit(QStringLiteral("edtAidf"), QStringLiteral("AIDF"), QStringLiteral("aidf"));
    edtNumNF = AddDBEdit(QStringLiteral("edtNumNF"), QStringLiteral("Número NF"), QStringLiteral("numNF"));
    AddDBEdit(QStringLiteral("edtDtEmissao"), QStringLiteral("Dt. Emissão"), QStringLiteral("dtEmissao"));
    TDBEditEx *dtMov =
        AddDBEdit(QStringLiteral("edtDtMovimentacao"), QStringLiteral("Dt. Movim."), QStringLiteral("dtMovimentacao"));
    AddDBEdit(QStringLiteral("edtHrMovimentacao"), QStringLiteral("Hr. Movi."), QStringLiteral("hrMovimentacao"));
    edtMotivoCancelamento = AddDBEdit(QStringLiteral("edtMotivoCancelamento"), QStringLiteral("Motiv. Cancelame."),
                                      QStringLiteral("motivoCancelamento"));
    AddDBEdit(QStringLiteral("edtIest"), QStringLiteral("IE Sub. Tributário"), QStringLiteral("iest"));
    edtNome = AddDBEdit(QStringLiteral("edtNome"), QStringLiteral("Nome"), QStringLiteral("nomePessoa"), 2);
    AddDBEdit(QStringLiteral("edtCpfCnpj"), QStringLiteral("CNPJ / CPF"), QStringLiteral("cpfCnpj"));
    AddDBEdit(QStringLiteral("edtRgIe"), QStringLiteral("RG / IE"), QStringLiteral("rgIe"));
    AddDBEdit(QStringLiteral("edtPais"), QStringLiteral("País"), QStringLiteral("pais"))->SetReadOnlyEx(true);
    AddDBEdit(QStringLiteral("edtCidade"), QStringLiteral("Cidade"), QStringLiteral("cidade"))->SetReadOnlyEx(true);
    AddDBEdit(QStringLiteral("edtUF"), QStringLiteral("UF"), QStringLiteral("uf"))->SetReadOnlyEx(true);
    AddDBEdit(QStringLiteral("edtBairro"), QStringLiteral("Bairro"), QStringLiteral("bairro"));
    AddDBEdit(QStringLiteral("edtEndereco"), QStringLiteral("Endereço"), QStringLiteral("logradouro"), 2);
    AddDBEdit(QStringLiteral("edtNumero"), QStringLiteral("Núm"), QStringLiteral("numero"));
    AddDBEdit(QStringLiteral("edtCep"), QStringLiteral("CEP"), QStringLiteral("cep"));
    AddDBEdit(QStringLiteral("edtComplemento"), QStringLiteral("Complemento"), QStringLiteral("complemento"));
    AddDBEdit(QStringLiteral("edtTelefone"), QStringLiteral("Telefone"), QStringLiteral("telefone"));
    AddDBEdit(QStringLiteral("edtEmail"), QStringLiteral("E-mail"), QStringLiteral("emial"));
    cbFrete = new QComboBox(Campos);
    cbFrete->setObjectName(QStringLiteral("cbFrete"));
    AddCampo(QStringLiteral("Frete:"), cbFrete, 2);
    lblNome = UfmdMovimentacaoNFe_Rotulo(Campos->parentWidget(), edtNome);
    lblDtMov = UfmdMovimentacaoNFe_Rotulo(Campos->parentWidget(), dtMov);

    // The tabs below the items; the references' tab is this screen's, the others' contents come
    // with the totals, instalments and transport rules.
    pgcAbas = new QTabWidget(this);
    pgcAbas->setObjectName(QStringLiteral("pgcAbas"));
    for (const char *aba :
         {"Valores", "Informações Adicionais", "Transportador", "Parcelamento", "Carta de Correção"}) {
        auto *pagina = new QWidget(pgcAbas);
        pagina->setObjectName(QString::fromUtf8(aba));
        pgcAbas->addTab(pagina, QString::fromUtf8(aba));
    }
    auto *refs = new QWidget(pgcAbas);
    auto *rv = new QVBoxLayout(refs);
    grdReferencias = new TDBGridEx(refs);
    grdReferencias->setObjectName(QStringLiteral("grdReferencias"));
    m_modelRef = new TDataSetModel(nullptr, grdReferencias);
    grdReferencias->setModel(m_modelRef);
    rv->addWidget(grdReferencias, 1);
    auto *rb = new QHBoxLayout;
    btnAddRef = new QPushButton(QStringLiteral("+"), refs);
    btnAddRef->setObjectName(QStringLiteral("btnAddRef"));
    btnAddRef->setToolTip(QStringLiteral("Adicionar Referência"));
    btnEditRef = new QPushButton(QStringLiteral("..."), refs);
    btnEditRef->setObjectName(QStringLiteral("btnEditRef"));
    btnEditRef->setToolTip(QStringLiteral("Editar Referência"));
    btnDelRef = new QPushButton(QStringLiteral("-"), refs);
    btnDelRef->setObjectName(QStringLiteral("btnDelRef"));
    btnDelRef->setToolTip(QStringLiteral("Apagar Referência"));
    rb->addWidget(btnAddRef);
    rb->addWidget(btnEditRef);
    rb->addWidget(btnDelRef);
    rb->addStretch(1);
    rv->addLayout(rb);
    pgcAbas->addTab(refs, QStringLiteral("Notas Fiscais e Cupons Referenciados"));
    for (const char *aba : {"Declaração de Importação", "Exportação"}) {
        auto *pagina = new QWidget(pgcAbas);
        pagina->setObjectName(QString::fromUtf8(aba));
        pgcAbas->addTab(pagina, QString::fromUtf8(aba));
    }
    if (auto *v = qobject_cast<QVBoxLayout *>(DBGridEx->parentWidget()->layout())) {
        v->addWidget(pgcAbas);
    }

    // Adicionar and Salvar do more here than the base's.
    disconnect(BtnAdd, &QPushButton::clicked, this, &TfmdMestreDetalhe::BtnAddClick);
    disconnect(BtnOk, &QPushButton::clicked, this, &TfmdMestreDetalhe::BtnOkClick);
    disconnect(DBGridEx, &QAbstractItemView::doubleClicked, nullptr, nullptr);
    connect(BtnAdd, &QPushButton::clicked, this, &TfmdMovimentacaoNFe::BtnAddItemClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfmdMovimentacaoNFe::BtnOkNotaClick);
    DefinirAcao(BtnAdd, [this] { BtnAddItemClick(); });
    DefinirAcao(BtnOk, [this] { BtnOkNotaClick(); });
    connect(DBGridEx, &QAbstractItemView::doubleClicked, this, [this] {
        // A coupon's items are not opened by a double click.
        if (campo("tpNota") != QLatin1String("CF")) {
            BtnEditClick();
        }
    });
    connect(cbDocProprio, &QComboBox::currentIndexChanged, this,
            [this] { Guard("cbDocProprioChange", [this] { cbDocProprioChange(); }); });
    connect(cbSituacao, &QComboBox::currentIndexChanged, this,
            [this] { Guard("cbSituacaoChange", [this] { cbSituacaoChange(); }); });
    connect(cbNatOp, &QComboBox::currentIndexChanged, this, [this] {
        Guard("cbNatOpChange", [this] {
            cbNatOp->setToolTip(cbNatOp->currentText());
            gravarCombos();
            RegrasEditorNota::AplicarNatureza(*ZQMestre(), *ZQDetalhe());
        });
    });
    connect(btnAddRef, &QPushButton::clicked, this, [this] { Guard("btnAddRefClick", [this] { btnAddRefClick(); }); });
    connect(btnEditRef, &QPushButton::clicked, this,
            [this] { Guard("btnEditRefClick", [this] { btnEditRefClick(); }); });
    connect(grdReferencias, &QAbstractItemView::doubleClicked, this,
            [this] { Guard("btnEditRefClick", [this] { btnEditRefClick(); }); });
    connect(btnDelRef, &QPushButton::clicked, this, [this] { Guard("btnDelRefClick", [this] { btnDelRefClick(); }); });
}

QString TfmdMovimentacaoNFe::campo(const char *nome) const
{
    TField *f = ZQMestre() ? ZQMestre()->FindField(QString::fromLatin1(nome)) : nullptr;
    return f ? f->AsString() : QString();
}

bool TfmdMovimentacaoNFe::somenteLeitura() const
{
    return m_somenteLeitura;
}

void TfmdMovimentacaoNFe::FormCreate()
{
    TfmdMestreDetalhe::FormCreate();
    Guard("FormCreate", [this] {
        TDataSet &m = *ZQMestre();
        TConexao &c = *m.Connection();
        const bool entrada = TipoMovimentoAtual == QLatin1String("E");

        // Every combo is filled and positioned with its signals held: positioning from the row is
        // not the user's change (the nature's change must not run on opening).
        {
            const QSignalBlocker b1(cbNatOp), b2(cbSituacao), b3(cbFinalidade), b4(cbFrete), b5(cbDocProprio);
            TDataSet n(&c);
            n.SetSQL(QStringList{QStringLiteral("SELECT idNatOp, descricao FROM nat_op WHERE tipo = :tipo"),
                                 QStringLiteral("ORDER BY descricao")});
            n.SetParam(QStringLiteral("tipo"), TipoMovimentoAtual);
            n.Open();
            for (n.First(); !n.Eof(); n.Next()) {
                cbNatOp->addItem(QStringLiteral("[") + n.FieldByName(QStringLiteral("idNatOp"))->AsString() +
                                 QStringLiteral("]  ") + n.FieldByName(QStringLiteral("descricao"))->AsString());
            }
            cbSituacao->addItems(UfmdMovimentacaoNFe_Situacoes());
            cbFinalidade->addItems(UfmdMovimentacaoNFe_Finalidades());
            cbFrete->addItems(UfmdMovimentacaoNFe_Fretes());
            cbDocProprio->addItems({QStringLiteral("[S] Sim"), QStringLiteral("[N] Não")});
        }
        // A new note's defaults come before the combos read the row.
        if (m.State() == TDataSetState::dsInsert) {
            m.FieldByName(QStringLiteral("modoMov"))->SetValue(TipoMovimentoAtual);
            m.FieldByName(QStringLiteral("tpNota"))->SetValue(QStringLiteral("NFe"));
            m.FieldByName(QStringLiteral("dtEmissao"))->SetValue(QDate::currentDate());
            m.FieldByName(QStringLiteral("dtMovimentacao"))->SetValue(QDate::currentDate());
            m.FieldByName(QStringLiteral("hrMovimentacao"))->SetValue(QTime::currentTime().addSecs(3600));
            m.FieldByName(QStringLiteral("somaICMSST"))->SetValue(QStringLiteral("S"));
        }
        UfmdMovimentacaoNFe_Posicionar(cbNatOp, campo("idNatOp"), 0);
        UfmdMovimentacaoNFe_Posicionar(cbFinalidade, campo("finNFe"), 0);
        UfmdMovimentacaoNFe_Posicionar(cbFrete, campo("modFrete"), 5);
        UfmdMovimentacaoNFe_Posicionar(cbSituacao, campo("stMov"), 0);
        cbSituacaoChange();
        cbNatOp->setToolTip(cbNatOp->currentText());

        if (entrada) {
            if (lblDtMov) {
                lblDtMov->setText(QStringLiteral("Dt. Entrada"));
            }
            setWindowTitle(QStringLiteral("Nota fiscal de ENTRADA"));
            if (lblNome) {
                lblNome->setText(QStringLiteral("Remetente"));
            }
            cbSituacao->setEnabled(true);
            cbDocProprio->setEnabled(true);
            UfmdMovimentacaoNFe_Posicionar(cbDocProprio, campo("docProprio"), 1);
        } else {
            if (lblDtMov) {
                lblDtMov->setText(QStringLiteral("Dt. Saída"));
            }
            setWindowTitle(QStringLiteral("Nota fiscal de SAIDA"));
            if (lblNome) {
                lblNome->setText(QStringLiteral("Destinatário"));
            }
            edtChaveNFe->SetReadOnlyEx(true);
            edtChaveNFe->setFocusPolicy(Qt::ClickFocus);
            UfmdMovimentacaoNFe_Posicionar(cbDocProprio, campo("docProprio"), 0);
            const QString tp = campo("tpNota");
            const bool fiscal = tp == QLatin1String("NFe") || tp == QLatin1String("NFCe");
            cbSituacao->setEnabled(!fiscal);
            cbDocProprio->setEnabled(!fiscal);
        }
        cbDocProprioChange();

        // An exit document already issued is only looked at.
        const QString especie = campo("especie").toUpper();
        if (campo("modoMov") == QLatin1String("S") && campo("stMov") != QLatin1String("M") &&
            (especie == QLatin1String("NFE") || especie == QLatin1String("NFCE") || especie == QLatin1String("CFE") ||
             especie == QLatin1String("CF"))) {
            m_somenteLeitura = true;
            for (QPushButton *b : {BtnPrint, BtnAdd, BtnDelete, BtnEdit, BtnOk}) {
                b->setEnabled(false);
            }
            pnlMestre->setEnabled(false);
            DBGridEx->setEnabled(false);
            for (int i = 0; i < 4; ++i) {
                pgcAbas->widget(i)->setEnabled(false);
            }
        }

        const bool exterior = campo("uf") == QLatin1String("EX");
        pgcAbas->setTabVisible(6, exterior && entrada);
        pgcAbas->setTabVisible(7, exterior && !entrada);

        TDataSet *refs = DM1->zqNotasReferenciadas;
        if (!refs->Active()) {
            refs->Open();
        }
        m_modelRef->SetDataSet(refs);
    });
}

bool TfmdMovimentacaoNFe::event(QEvent *e)
{
    const bool r = TfmdMestreDetalhe::event(e);
    if (e->type() == QEvent::WindowActivate) {
        activateEvent();
    }
    return r;
}

void TfmdMovimentacaoNFe::activateEvent()
{
    // Back from the item editor: the totals follow the items.
    Guard("FormActivate", [this] {
        if (ZQMestre() && ZQDetalhe() && ZQMestre()->Active() && ZQDetalhe()->Active()) {
            RegrasEditorNota::AtualizarTotais(*ZQMestre(), *ZQDetalhe());
        }
    });
}

void TfmdMovimentacaoNFe::cbDocProprioChange()
{
    const bool proprio = BracketCode(cbDocProprio->currentText()) == QLatin1String("S");
    for (TDBEditEx *e : {edtSerie, edtAidf, edtNumNF}) {
        e->SetReadOnlyEx(proprio);
    }
}

void TfmdMovimentacaoNFe::cbSituacaoChange()
{
    const bool cancelado = BracketCode(cbSituacao->currentText()) == QLatin1String("C");
    edtMotivoCancelamento->SetReadOnlyEx(!cancelado);
    if (!cancelado) {
        TField *f = ZQMestre()->FindField(QStringLiteral("motivoCancelamento"));
        if (f && !f->AsString().isEmpty() && ZQMestre()->State() != TDataSetState::dsBrowse) {
            f->Clear();
        }
    }
}

void TfmdMovimentacaoNFe::gravarCombos()
{
    TDataSet &m = *ZQMestre();
    if (m.State() == TDataSetState::dsBrowse) {
        m.Edit();
    }
    const auto gravar = [&m](const char *coluna, QComboBox *cb) {
        const QString codigo = BracketCode(cb->currentText());
        TField *f = m.FieldByName(QString::fromLatin1(coluna));
        if (codigo.isEmpty()) {
            f->Clear();
        } else {
            f->SetValue(codigo);
        }
    };
    gravar("docProprio", cbDocProprio);
    gravar("stMov", cbSituacao);
    gravar("finNFe", cbFinalidade);
    gravar("modFrete", cbFrete);
    gravar("idNatOp", cbNatOp);
}

void TfmdMovimentacaoNFe::BtnAddItemClick()
{
    Guard("BtnAddClick", [this] {
        gravarCombos();
        if (!RegrasEditorNota::ValidarNota(*ZQMestre())) {
            return;
        }
        IdItemAtual = RegrasEditorNota::ProximoItem(*ZQDetalhe());
        TfmdMestreDetalhe::BtnAddClick();
    });
}

bool TfmdMovimentacaoNFe::conferirItens()
{
    TDataSet &i = *ZQDetalhe();
    if (!i.Active()) {
        return true;
    }
    const QString tpNota = campo("tpNota");
    const QString uf = campo("uf");
    for (i.First(); !i.Eof(); i.Next()) {
        const QString item = i.FieldByName(QStringLiteral("idItem"))->AsString();
        const QString cfop = i.FieldByName(QStringLiteral("codCfop"))->AsString();
        if (cfop.isEmpty()) {
            ShowMessageBox(QStringLiteral("Informe o CFOP do item ") + item, windowTitle(), MsgFlags::Error);
            return false;
        }
        const QString erro = RegrasEditorNota::ConferirCfop(tpNota, uf, Empresa.UF, cfop);
        if (!erro.isEmpty()) {
            ShowMessageBox(erro, windowTitle(), MsgFlags::Error);
            return false;
        }
        if (i.FieldByName(QStringLiteral("tipo"))->AsString() == QLatin1String("C")) {
            const int tanque = i.FieldByName(QStringLiteral("idTanque"))->AsInteger();
            if (tanque < 1 || tanque > 1000) {
                ShowMessageBox(QStringLiteral("Selecione o Tanque do item ") + item, windowTitle(),
                               MsgFlags::Information);
                return false;
            }
        }
    }
    return true;
}

void TfmdMovimentacaoNFe::BtnOkNotaClick()
{
    Guard("BtnOkClick", [this] {
        TDataSet &m = *ZQMestre();
        gravarCombos();
        if (!RegrasEditorNota::ValidarNota(m) || !conferirItens()) {
            return;
        }
        if (!Atualizavel(ZQDetalhe()) || !PodeAgir(BtnOk)) {
            Fechar();
            return;
        }
        BtnOk->setFocus(Qt::OtherFocusReason);
        const bool cancelar = BracketCode(cbSituacao->currentText()) == QLatin1String("C");
        const qint64 id = m.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
        // The cancel of the open accounts and the header's post are one write: a refused post
        // leaves the accounts open, and the row keeps what was typed.
        const TDataSet::TSnapshot antes = m.Snapshot();
        const bool gravado = ExecutarGravacao(
            m.Connection(),
            [&] {
                if (cancelar && id > 0) {
                    // Paid accounts are listed and kept; that does not stop the save.
                    CancelarContasPorOrigem(toMovimentacao, true, id);
                }
                return ValidateAndPost(m);
            },
            [&m, &antes] { m.Restore(antes); }, true);
        if (gravado) {
            Fechar();
        }
    });
}

void TfmdMovimentacaoNFe::btnAddRefClick()
{
    gravarCombos();
    if (!RegrasEditorNota::ValidarNota(*ZQMestre())) {
        return;
    }
    if (!GravarDataSet(*ZQMestre(), false)) {
        return;
    }
    TDataSet *refs = DM1->zqNotasReferenciadas;
    if (!refs->Active()) {
        refs->Open();
    }
    refs->Append();
    refs->FieldByName(QStringLiteral("idMovimentacao"))
        ->SetValue(ZQMestre()->FieldByName(QStringLiteral("idMovimentacao"))->Value());
    FichaReferencia.Abrir();
}

void TfmdMovimentacaoNFe::btnEditRefClick()
{
    TDataSet *refs = DM1->zqNotasReferenciadas;
    if (!refs->Active() || refs->IsEmpty()) {
        ShowMessageBox(QStringLiteral("Não existe registro para editar"), windowTitle(), MsgFlags::Error);
        return;
    }
    const QModelIndex atual = grdReferencias->currentIndex();
    if (atual.isValid() && atual.row() + 1 != refs->RecNo()) {
        refs->SetRecNo(atual.row() + 1);
    }
    refs->Edit();
    FichaReferencia.Abrir();
}

void TfmdMovimentacaoNFe::btnDelRefClick()
{
    TDataSet *refs = DM1->zqNotasReferenciadas;
    if (!Atualizavel(refs)) {
        ShowMessageBox(QStringLiteral("Não é possivel Apagar o registro"), QStringLiteral("Erro"), MsgFlags::Error);
        return;
    }
    const QModelIndex atual = grdReferencias->currentIndex();
    if (atual.isValid() && atual.row() + 1 != refs->RecNo()) {
        refs->SetRecNo(atual.row() + 1);
    }
    ConfirmDelete(*refs);
}

void TfmdMovimentacaoNFe::FormClose()
{
    if (DM1 && DM1->zqNotasReferenciadas) {
        DM1->zqNotasReferenciadas->Cancel();
        if (DM1->zqNotasReferenciadas->Active()) {
            DM1->zqNotasReferenciadas->Close();
        }
    }
    TfmdMestreDetalhe::FormClose();
}
