/*
 * Runs the editing screen of a fiscal note: the header row in the master dataset, its items in the
 * detail dataset, and tabs for totals, transport, instalments, references, import and export. The
 * constructor builds and wires the controls, then FormCreate fills the combos and positions them
 * from the row. Bound edits and memos write their own columns, while the coded combos are written
 * by gravarCombos, which ValidarNota runs before its rules. Adding an item, generating
 * instalments, adding a reference and saving start with ValidarNota. The searches copy a chosen
 * row into the header after putting it in edit. Tabs are also addressed by position, so their
 * order matters.
 */
#include "fiscal/ui/UfmdMovimentacaoNFe.h"

#include "core/CodedItems.h"
#include "core/IFieldBinding.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/URelogio.h"
#include "core/UValidadores.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/TextHelpersWidgets.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "finance/UFinanceiro.h"
#include "fiscal/RegrasEditorNota.h"
#include "fiscal/RegrasTotaisNota.h"
#include "fiscal/RegrasValidacaoNota.h"
#include "fiscal/SaidaNFe.h"
#include "fiscal/ui/UfchMovimentacaoNFe.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UfchBase.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>
#include <memory>
#include <tuple>
#include <utility>

namespace {

// The bracketed letter is what the row stores in stMov: FormCreate looks it up here and
// gravarCombos writes it back. The order counts too, because position 0 is the fallback for an
// unknown code and btnAidfClick selects it by index.
const QStringList &UfmdMovimentacaoNFe_Situacoes()
{
    // A function-local static is built on the first call and lives until the program ends, so
    // handing out a reference is valid and the list is not rebuilt for each form.
    static const QStringList l{QStringLiteral("[M] Montando"), QStringLiteral("[E] Normal"),
                               QStringLiteral("[C] Cancelado")};
    return l;
}

// The digit in brackets goes to finNFe. buscarPessoa also reads it straight from the combo, as a
// number, to find out whether the note is a return.
const QStringList &UfmdMovimentacaoNFe_Finalidades()
{
    static const QStringList l{QStringLiteral("[1] Normal"), QStringLiteral("[2] Complementar"),
                               QStringLiteral("[3] Ajuste"), QStringLiteral("[4] Devolução")};
    return l;
}

// The codes jump from 4 to 9, so code and position differ on the last entry: "[9] Sem frete"
// stands at position 5. FormCreate passes 5 as the fallback position and ValidarNota hands over
// the position, so inserting an entry here changes both.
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

// Copies the texts out of the combo so that IndexOfBracketCode can search them as a plain list. A
// combo that was not filled yet gives an empty list, so filling has to come before positioning.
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
    // Without the blocker the index change would run the combo's handler, and for the nature that
    // means recalculating the items. The blocker puts back the earlier blocked state when it goes
    // out of scope, so it also works inside the wider blockers of FormCreate.
    const QSignalBlocker bloqueio(cb);
    // The search goes by code and not by position: for the freight, code "9" gives index 5.
    // `padrao` is the index for a code that is not in the list, and -1 leaves the combo with
    // nothing selected.
    cb->setCurrentIndex(IndexOfBracketCode(UfmdMovimentacaoNFe_Itens(cb), codigo, padrao, false));
}

// Finds a caption through the buddy link between label and control. The result is null when no
// label under `area` points at the control, which is why the users of lblNome and lblDtMov test
// them first.
QLabel *UfmdMovimentacaoNFe_Rotulo(QWidget *area, QWidget *controle)
{
    for (QLabel *l : area->findChildren<QLabel *>()) {
        if (l->buddy() == controle) {
            return l;
        }
    }
    return nullptr;
}

// A memo bound to a text column of the header.
class UfmdMovimentacaoNFe_Memo : public QPlainTextEdit
{
public:
    // The memo follows the column in both directions: the link's callback runs ler() to bring the
    // field in, and textChanged sends typed text out. The two flags keep each direction from
    // setting off the other.
    UfmdMovimentacaoNFe_Memo(QWidget *pai, TDataSet *ds, const QString &coluna) : QPlainTextEdit(pai)
    {
        m_link.Attach(DataSetFieldBinding(ds, coluna), [this] { ler(); });
        // The first load comes before textChanged is connected, so showing the stored text cannot
        // be taken for typing.
        ler();
        connect(this, &QPlainTextEdit::textChanged, this, [this] {
            // Text that ler() is loading must not be written back, and text that changes while the
            // dataset is not being edited is left out of the row.
            if (m_lendo || !m_link || !m_link->isEditing()) {
                return;
            }
            // Marks the write as the memo's own, so that a change notice coming back through the
            // link finds ler() closed and does not reload the text under the user's cursor.
            m_escrevendo = true;
            try {
                m_link->setValue(toPlainText());
            } catch (...) {
                // A refused value is left to the post's check.
            }
            // Reached after a refused value too, because the catch above swallows the exception.
            // Were the flag left on, ler() would ignore later row changes.
            m_escrevendo = false;
        });
    }

private:
    // Brings the column's value into the memo, unless the memo itself is writing or has no link.
    void ler()
    {
        if (m_escrevendo || !m_link) {
            return;
        }
        m_lendo = true;
        const QString t = m_link->value().toString();
        // setPlainText resets the cursor and the undo history, so it is skipped when the text is
        // already the same.
        if (t != toPlainText()) {
            setPlainText(t);
        }
        m_lendo = false;
    }
    TFieldLink m_link;
    bool m_lendo = false;
    bool m_escrevendo = false;
};

// A page's fields in a grid, caption above the control, `porLinha` to a row.
class UfmdMovimentacaoNFe_Grade
{
public:
    // The layout is installed on the page itself, so a page can have one grid at most and must not
    // have another layout beforehand.
    UfmdMovimentacaoNFe_Grade(QWidget *pagina, int porLinha) : m_pagina(pagina), m_porLinha(porLinha)
    {
        m_grade = new QGridLayout(pagina);
    }
    // Places a field at the next free cell and moves on by `span`. Each field takes two layout
    // rows, the caption in m_lin and the control in m_lin + 1.
    void Add(const QString &legenda, QWidget *w, int span = 1)
    {
        // A field that does not fit wraps to a new pair of rows. On the carrier page, six to a
        // row, the first four fields use 2 + 1 + 1 + 1 = 5 columns; the address asks for 2 more, 5
        // + 2 = 7 exceeds 6, and it starts at column 0 of row 2.
        if (m_col + span > m_porLinha) {
            m_col = 0;
            m_lin += 2;
        }
        auto *l = new QLabel(legenda, m_pagina);
        // The buddy ties the caption to its control; label lookups such as
        // UfmdMovimentacaoNFe_Rotulo depend on this kind of link.
        l->setBuddy(w);
        m_grade->addWidget(l, m_lin, m_col, 1, span);
        m_grade->addWidget(w, m_lin + 1, m_col, 1, span);
        m_col += span;
    }
    TDBEditEx *Edit(TDataSet *ds, const char *nome, const QString &legenda, const char *coluna, int span = 1)
    {
        auto *e = new TDBEditEx(m_pagina);
        // The object name is more than a label: ValidarNota uses findChild with the name reported
        // by a failed rule to put the focus on the field.
        e->setObjectName(QString::fromLatin1(nome));
        e->SetField(DataSetFieldBinding(ds, QString::fromLatin1(coluna)));
        Add(legenda, e, span);
        return e;
    }
    QComboBox *Combo(const char *nome, const QString &legenda, const QStringList &itens)
    {
        auto *cb = new QComboBox(m_pagina);
        cb->setObjectName(QString::fromLatin1(nome));
        cb->addItems(itens);
        // Adding items to an empty combo selects the first one. Index -1 undoes that, so the text
        // stays empty and a missing choice can be told from a real one, as btnGerarPercelasClick
        // does for the register, payment form and account.
        cb->setCurrentIndex(-1);
        Add(legenda, cb);
        return cb;
    }
    // Gives the spare height to the row below the last control, which sits at m_lin + 1, so the
    // fields stay together at the top. Call it after the last Add, since it uses the final m_lin.
    void Fim() { m_grade->setRowStretch(m_lin + 2, 1); }

private:
    QWidget *m_pagina;
    QGridLayout *m_grade;
    int m_porLinha;
    // m_lin and m_col are the next free cell. m_lin counts layout rows and so moves in steps of
    // two.
    int m_lin = 0;
    int m_col = 0;
};

// A button ". . ." beside a field of the header.
QPushButton *UfmdMovimentacaoNFe_Botao(QWidget *pai, const char *nome)
{
    auto *b = new QPushButton(QStringLiteral(". . ."), pai);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

// Copies a column of a search's row into the header (its value as it is, NULL included).
void UfmdMovimentacaoNFe_Copiar(TDataSet &m, const char *coluna, const TDataSet &r, const char *campo)
{
    // The search's column names carry accents ("Razão Social"), so they are read as UTF-8, while
    // the header's are plain ASCII. A column the search does not have yields a null value, which
    // overwrites what the header held instead of leaving it.
    TField *origem = r.FindField(QString::fromUtf8(campo));
    m.FieldByName(QString::fromLatin1(coluna))->SetValue(origem ? origem->Value() : QVariant());
}

// Reads a search column as text, with an empty string for a column the row does not have, so
// callers can test and join the result without a null check.
QString UfmdMovimentacaoNFe_Texto(const TDataSet &r, const char *campo)
{
    TField *f = r.FindField(QString::fromUtf8(campo));
    return f ? f->AsString() : QString();
}

} // namespace

// Builds the controls and wires them, and leaves reading the note to FormCreate. DM1, its datasets
// and its connection must already exist, because the edits are bound to them here.
TfmdMovimentacaoNFe::TfmdMovimentacaoNFe()
{
    setWindowTitle(QStringLiteral("Nota fiscal"));
    SetZQMestre(DM1->zqMovimentacao, QStringLiteral("idMovimentacao"));
    SetZQDetalhe(DM1->zqItens);
    Ficha = TFormClass::Of<TfchMovimentacaoNFe>();

    edtChaveNFe =
        AddDBEdit(QStringLiteral("edtChaveNFe"), QStringLiteral("Chave da NFe"), QStringLiteral("chaveNFe"), 2);
    // The five combos of the header stay empty at this point. Their contents come in FormCreate,
    // where the natures are limited to the current kind of movement.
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
    // The species is not typed: on this screen it comes from the chosen AIDF or from the access
    // key of a received note.
    especie->SetReadOnlyEx(true);
    edtSerie = AddDBEdit(QStringLiteral("edtSerie"), QStringLiteral("Série"), QStringLiteral("serie"));
    edtAidf = AddDBEdit(QStringLiteral("edtAidf"), QStringLiteral("AIDF"), QStringLiteral("aidf"));
    btnAidf = UfmdMovimentacaoNFe_Botao(Campos, "btnAidf");
    AddCampo(QString(), btnAidf);
    edtNumNF = AddDBEdit(QStringLiteral("edtNumNF"), QStringLiteral("Número NF"), QStringLiteral("numNF"));
    AddDBEdit(QStringLiteral("edtDtEmissao"), QStringLiteral("Dt. Emissão"), QStringLiteral("dtEmissao"));
    TDBEditEx *dtMov =
        AddDBEdit(QStringLiteral("edtDtMovimentacao"), QStringLiteral("Dt. Movim."), QStringLiteral("dtMovimentacao"));
    AddDBEdit(QStringLiteral("edtHrMovimentacao"), QStringLiteral("Hr. Movi."), QStringLiteral("hrMovimentacao"));
    edtMotivoCancelamento = AddDBEdit(QStringLiteral("edtMotivoCancelamento"), QStringLiteral("Motiv. Cancelame."),
                                      QStringLiteral("motivoCancelamento"));
    AddDBEdit(QStringLiteral("edtIest"), QStringLiteral("IE Sub. Tributário"), QStringLiteral("iest"));
    edtNome = AddDBEdit(QStringLiteral("edtNome"), QStringLiteral("Nome"), QStringLiteral("nomePessoa"), 2);
    btnPessoa = UfmdMovimentacaoNFe_Botao(Campos, "btnPessoa");
    AddCampo(QString(), btnPessoa);
    AddDBEdit(QStringLiteral("edtCpfCnpj"), QStringLiteral("CNPJ / CPF"), QStringLiteral("cpfCnpj"));
    AddDBEdit(QStringLiteral("edtRgIe"), QStringLiteral("RG / IE"), QStringLiteral("rgIe"));
    // Country, city and state are filled from a search. The state also decides which of the import
    // and export tabs is shown, so it is changed through the handlers that refresh those tabs.
    AddDBEdit(QStringLiteral("edtPais"), QStringLiteral("País"), QStringLiteral("pais"))->SetReadOnlyEx(true);
    AddDBEdit(QStringLiteral("edtCidade"), QStringLiteral("Cidade"), QStringLiteral("cidade"))->SetReadOnlyEx(true);
    AddDBEdit(QStringLiteral("edtUF"), QStringLiteral("UF"), QStringLiteral("uf"))->SetReadOnlyEx(true);
    btnCidade = UfmdMovimentacaoNFe_Botao(Campos, "btnCidade");
    AddCampo(QString(), btnCidade);
    AddDBEdit(QStringLiteral("edtBairro"), QStringLiteral("Bairro"), QStringLiteral("bairro"));
    AddDBEdit(QStringLiteral("edtEndereco"), QStringLiteral("Endereço"), QStringLiteral("logradouro"), 2);
    AddDBEdit(QStringLiteral("edtNumero"), QStringLiteral("Núm"), QStringLiteral("numero"));
    AddDBEdit(QStringLiteral("edtCep"), QStringLiteral("CEP"), QStringLiteral("cep"));
    AddDBEdit(QStringLiteral("edtComplemento"), QStringLiteral("Complemento"), QStringLiteral("complemento"));
    AddDBEdit(QStringLiteral("edtTelefone"), QStringLiteral("Telefone"), QStringLiteral("telefone"));
    EditEx_KeepTypedCase(AddDBEdit(QStringLiteral("edtEmail"), QStringLiteral("E-mail"), QStringLiteral("emial")));
    cbFrete = new QComboBox(Campos);
    cbFrete->setObjectName(QStringLiteral("cbFrete"));
    AddCampo(QStringLiteral("Frete:"), cbFrete, 2);
    // Looked up after the fields were added, because the captions must exist by then. FormCreate
    // rewrites them for an entry or an exit, and ValidarNota passes their text to the rules.
    lblNome = UfmdMovimentacaoNFe_Rotulo(Campos->parentWidget(), edtNome);
    lblDtMov = UfmdMovimentacaoNFe_Rotulo(Campos->parentWidget(), dtMov);

    // The tabs below the items; the references' tab is this screen's, the others' contents come
    // with the totals, instalments and transport rules.
    pgcAbas = new QTabWidget(this);
    pgcAbas->setObjectName(QStringLiteral("pgcAbas"));
    // The order of the tabs is fixed by the code below: 0 to 3 are the pages disabled on an issued
    // note, 4 is the correction letter, 5 the references, 6 the import and 7 the export. A tab
    // inserted among them shifts the numbers used in FormCreate, ValidarNota and the two
    // AjustarAba methods.
    for (const char *aba :
         {"Valores", "Informações Adicionais", "Transportador", "Parcelamento", "Carta de Correção"}) {
        auto *pagina = new QWidget(pgcAbas);
        // The object name is the key that pagina() searches for. It equals the caption here, but
        // the two are read separately: ValidarNota finds a tab by its caption.
        pagina->setObjectName(QString::fromUtf8(aba));
        pgcAbas->addTab(pagina, QString::fromUtf8(aba));
    }
    auto *refs = new QWidget(pgcAbas);
    auto *rv = new QVBoxLayout(refs);
    grdReferencias = new TDBGridEx(refs);
    grdReferencias->setObjectName(QStringLiteral("grdReferencias"));
    // The model starts without a dataset. FormCreate attaches the references once they are open.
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
    // Added after the references' page so that they land on positions 6 and 7, the ones
    // AjustarAbaImportacao and AjustarAbaExportacao show and hide.
    for (const char *aba : {"Declaração de Importação", "Exportação"}) {
        auto *pagina = new QWidget(pgcAbas);
        pagina->setObjectName(QString::fromUtf8(aba));
        pgcAbas->addTab(pagina, QString::fromUtf8(aba));
    }
    TDataSet *m = DM1->zqMovimentacao;
    {
        auto *g = new QGridLayout(pagina("Informações Adicionais"));
        g->addWidget(new QLabel(QStringLiteral("p/ o Fisco"), pagina("Informações Adicionais")), 0, 0);
        g->addWidget(new QLabel(QStringLiteral("p/ o Contribuinte"), pagina("Informações Adicionais")), 0, 1);
        for (const auto &[nome, coluna, col] : {std::tuple{"memInfAdFisco", "infAdFisco", 0},
                                                std::tuple{"memInfCpl", "infCpl", 1}}) {
            auto *memo = new UfmdMovimentacaoNFe_Memo(pagina("Informações Adicionais"), m, QString::fromLatin1(coluna));
            memo->setObjectName(QString::fromLatin1(nome));
            g->addWidget(memo, 1, col);
        }
    }
    {
        UfmdMovimentacaoNFe_Grade t(pagina("Transportador"), 6);
        edtTransportador = t.Edit(m, "edtTransportador", QStringLiteral("Transportador"), "transportador", 2);
        btnTransportador = UfmdMovimentacaoNFe_Botao(pagina("Transportador"), "btnTransportador");
        t.Add(QString(), btnTransportador);
        // The carrier's document numbers come from the carrier search, while the address, plate
        // and volumes below remain open to typing.
        t.Edit(m, "edtCpfCnpjTransp", QStringLiteral("CNPJ / CPF"), "cpfCnpjTransp")->SetReadOnlyEx(true);
        t.Edit(m, "edtRgIeTransp", QStringLiteral("RG / IE"), "rgIeTransp")->SetReadOnlyEx(true);
        t.Edit(m, "edtEnderecoTransp", QStringLiteral("Endereço"), "enderecoTransp", 2);
        t.Edit(m, "edtCidadeTransp", QStringLiteral("Cidade"), "cidadeTransp");
        t.Edit(m, "edtUfTransp", QStringLiteral("UF"), "UfTransp");
        edtPlaca = t.Edit(m, "edtPlacaVeicTransp", QStringLiteral("Placa"), "placaVeicTransp");
        t.Edit(m, "edtUfVeicTrans", QStringLiteral("UF"), "ufVeicTrans");
        t.Edit(m, "edtRNTC", QStringLiteral("RNTC"), "RNTC");
        t.Edit(m, "edtQtdeVolumes", QStringLiteral("Quantidade"), "qtdeVolumes");
        t.Edit(m, "edtEspecieVolumes", QStringLiteral("Especie"), "especieVolumes");
        t.Edit(m, "edtMarcaVolumes", QStringLiteral("marca"), "marcaVolumes");
        t.Edit(m, "edtNumeracaoVolumes", QStringLiteral("Numeração"), "numeracaoVolumes");
        t.Edit(m, "edtPesoB", QStringLiteral("Peso Bruto"), "pesoB");
        t.Edit(m, "edtPesoL", QStringLiteral("Peso Líquido"), "pesoL");
        t.Fim();
    }
    {
        // The header's totals, always computed from the items.
        UfmdMovimentacaoNFe_Grade v(pagina("Valores"), 6);
        for (const auto &[nome, legenda, coluna] :
             {std::tuple{"edtTotalBruto", "Valor Produtos", "totalBruto"},
              std::tuple{"edtValDesconto", "Desconto", "valDesconto"},
              std::tuple{"edtValOutrasDespesas", "O. Despesas", "valOutrasDespesas"},
              std::tuple{"edtValFrete", "Valor Frete", "valFrete"},
              std::tuple{"edtValSeguro", "Valor Seguro", "valSeguro"},
              std::tuple{"edtBcICMS", "Base ICMS", "bcICMS"}, std::tuple{"edtValICMS", "Valor ICMS", "valICMS"},
              std::tuple{"edtBcICMSST", "Base ICMS ST", "bcICMSST"},
              std::tuple{"edtValICMSST", "Valor ICMS ST", "valICMSST"}, std::tuple{"edtValPIS", "Valor PIS", "valPIS"},
              std::tuple{"edtValCOFINS", "Valor COFINS", "valCOFINS"}, std::tuple{"edtValIPI", "Valor IPI", "valIPI"},
              std::tuple{"edtValII", "Valor II", "valII"}, std::tuple{"edtValFCP", "Valor FCP", "valFCP"},
              std::tuple{"edtValFCPST", "Valor FCP ST", "valFCPST"},
              std::tuple{"edtValFCPSTRet", "Valor FCP Ret ST", "valFCPSTRet"},
              std::tuple{"edtTotalLiquido", "Total da Nota", "totalLiquido"}}) {
            // AtualizarTotais writes these columns, so a typed amount would be lost at the next
            // recalculation.
            v.Edit(m, nome, QString::fromUtf8(legenda), coluna)->SetReadOnlyEx(true);
        }
        auto *soma = new QGroupBox(QStringLiteral("Somar ICMS ST ao Total"), pagina("Valores"));
        soma->setObjectName(QStringLiteral("rgSomaICMSST"));
        auto *sl = new QHBoxLayout(soma);
        // The two radio buttons exclude each other because they share the group box as parent.
        // With another parent both could be checked at once.
        rbSomaICMSSTSim = new QRadioButton(QStringLiteral("SIM"), soma);
        rbSomaICMSSTSim->setObjectName(QStringLiteral("rbSomaICMSSTSim"));
        rbSomaICMSSTNao = new QRadioButton(QStringLiteral("NÃO"), soma);
        rbSomaICMSSTNao->setObjectName(QStringLiteral("rbSomaICMSSTNao"));
        sl->addWidget(rbSomaICMSSTSim);
        sl->addWidget(rbSomaICMSSTNao);
        v.Add(QString(), soma, 2);
        v.Fim();
    }
    {
        UfmdMovimentacaoNFe_Grade pc(pagina("Parcelamento"), 6);
        cbEntrada = pc.Combo("cbEntrada", QStringLiteral("Entrada"), {QStringLiteral("SIM"), QStringLiteral("NÃO")});
        edtQtdeParcelas = new QSpinBox(pagina("Parcelamento"));
        edtQtdeParcelas->setObjectName(QStringLiteral("edtQtdeParcelas"));
        // Zero is accepted because a note may have a down payment and no further instalments.
        // ConferirValores judges the combination when the button is pressed.
        edtQtdeParcelas->setRange(0, 24);
        pc.Add(QStringLiteral("Q. Parcelas"), edtQtdeParcelas);
        edtIntervalo = new QSpinBox(pagina("Parcelamento"));
        edtIntervalo->setObjectName(QStringLiteral("edtIntervalo"));
        // An interval of zero days cannot be entered; the usual start is 30 days.
        edtIntervalo->setRange(1, 999);
        edtIntervalo->setValue(30);
        pc.Add(QStringLiteral("Intervalo (Dias)"), edtIntervalo);
        cbCaixa = pc.Combo("cbCaixa", QStringLiteral("Caixa"), {});
        cbFormaPagamento = pc.Combo("cbFormaPagamento", QStringLiteral("Forma de Pagamento"), {});
        cbContaCaixa = pc.Combo("cbContaCaixa", QStringLiteral("Conta Caixa"), {});
        btnGerarPercelas = new QPushButton(QStringLiteral("Gerar Parcelas"), pagina("Parcelamento"));
        btnGerarPercelas->setObjectName(QStringLiteral("btnGerarPercelas"));
        btnGerarPercelas->setToolTip(QStringLiteral("Gera a entrada e/ou parcelas da NFe"));
        pc.Add(QString(), btnGerarPercelas);
        grdParcelas = new TDBGridEx(pagina("Parcelamento"));
        grdParcelas->setObjectName(QStringLiteral("grdParcelas"));
        // The grid spans the whole width. The six fields before it fill the first pair of rows and
        // the button takes column 0 of the second, so 1 + 6 = 7 exceeds 6 and the grid moves to a
        // third pair by itself.
        pc.Add(QStringLiteral("Parcelamento"), grdParcelas, 6);
        pc.Fim();

        // The form owns this dataset, and it uses the same connection as the header. It is created
        // closed: AbrirParcelas supplies the two parameters and opens it.
        zqContas = new TDataSet(DM1->ZConnection, this);
        zqContas->setObjectName(QStringLiteral("zqContas"));
        // COALESCE matters for accounts without a history: in SQL a NULL compared with NOT LIKE
        // gives NULL, not true, and those rows would drop out of the list.
        zqContas->SetSQL(QStringList{
            QStringLiteral("SELECT idConta, dtLancamento, dtVencimento, parcela, qtdeParcelas, valor, dtBaixa, valBaixa, "
                           "historico"),
            QStringLiteral("FROM contas"),
            QStringLiteral("WHERE tpOrigem = 'MOV' AND COALESCE(historico, '') NOT LIKE '%RST:%'"),
            QStringLiteral("  AND idOrigem = :idOrigem AND tipo = :tipo"),
            QStringLiteral("ORDER BY parcela, idConta")});
        auto u = std::make_shared<TUpdateSQL>();
        u->DeleteSQL = {QStringLiteral("DELETE FROM contas WHERE contas.idConta = :OLD_idConta")};
        // The row is found by :OLD_idConta, the key as it was loaded, and not by the current value
        // of the field.
        u->ModifySQL = {QStringLiteral("UPDATE contas SET idConta = :idConta, parcela = :parcela, "
                                       "qtdeParcelas = :qtdeParcelas, historico = :historico, "
                                       "dtLancamento = :dtLancamento, dtVencimento = :dtVencimento, valor = :valor, "
                                       "dtBaixa = :dtBaixa, valBaixa = :valBaixa"),
                        QStringLiteral("WHERE contas.idConta = :OLD_idConta")};
        u->InsertSQL = {QStringLiteral("INSERT INTO contas (idConta, parcela, qtdeParcelas, historico, dtLancamento, "
                                       "dtVencimento, valor, dtBaixa, valBaixa) VALUES (:idConta, :parcela, "
                                       ":qtdeParcelas, :historico, :dtLancamento, :dtVencimento, :valor, :dtBaixa, "
                                       ":valBaixa)")};
        zqContas->SetUpdateObject(u);
        // The third value says whether the column can be edited. Due date, instalment number,
        // count and amount can be corrected in the grid; the key, the entry date, the settlement
        // columns and the history are marked read-only.
        for (const auto &[coluna, legenda, editavel] :
             {std::tuple{"idConta", "ID", false}, std::tuple{"dtLancamento", "Dt. Lançam.", false},
              std::tuple{"dtVencimento", "Dt. Vencim.", true}, std::tuple{"parcela", "Par.", true},
              std::tuple{"qtdeParcelas", "Qtde. Par.", true}, std::tuple{"valor", "Valor", true},
              std::tuple{"dtBaixa", "Dt. Baixa", false}, std::tuple{"valBaixa", "Val. Baixa", false},
              std::tuple{"historico", "Histórico", false}}) {
            TField *f = zqContas->AddField(QString::fromLatin1(coluna));
            f->SetDisplayLabel(QString::fromUtf8(legenda));
            f->ReadOnly = !editavel;
        }
        zqContas->FieldByName(QStringLiteral("valor"))->IsCurrency = true;
        m_modelParcelas = new TDataSetModel(nullptr, grdParcelas);
        // Opens the grid as a whole to editing; the ReadOnly marks set above still close single
        // columns.
        m_modelParcelas->Editable = true;
        grdParcelas->setModel(m_modelParcelas);
        // The filter catches the Down key, which would otherwise leave the row without posting it
        // first.
        grdParcelas->installEventFilter(this);
    }
    {
        // Written by the correction-letter dialog only.
        UfmdMovimentacaoNFe_Grade cc(pagina("Carta de Correção"), 4);
        cc.Edit(m, "edtNumCCe", QStringLiteral("Sequencial"), "numCCe")->SetReadOnlyEx(true);
        auto *texto = new UfmdMovimentacaoNFe_Memo(pagina("Carta de Correção"), m, QStringLiteral("textoCCe"));
        texto->setObjectName(QStringLiteral("memTextoCCe"));
        texto->setReadOnly(true);
        // One field is already in the row, so the span of 4 gives 1 + 4 = 5, above the limit of 4,
        // and the text gets a full-width row below the sequence number.
        cc.Add(QStringLiteral("Texto"), texto, 4);
        cc.Fim();
    }
    {
        UfmdMovimentacaoNFe_Grade d(pagina("Declaração de Importação"), 4);
        d.Edit(m, "edtNDI", QStringLiteral("Número"), "nDI");
        d.Edit(m, "edtDDI", QStringLiteral("Data"), "dDI");
        d.Edit(m, "edtXLocDesemb", QStringLiteral("Local de Desemb."), "xLocDesemb", 2);
        cbUFDesemb = d.Combo("cbUFDesemb", QStringLiteral("UF Desemb."), {});
        d.Edit(m, "edtDDesemb", QStringLiteral("Dt. Desemb."), "dDesemb");
        // Codes 10 to 12 have two digits, so a code is whatever stands between the brackets and
        // not the first character after the opening one.
        cbViaTransp = d.Combo(
            "cbViaTransp", QStringLiteral("Via de Transp."),
            {QStringLiteral("[1] Marítima"), QStringLiteral("[2] Fluvial"), QStringLiteral("[3] Lacustre"),
             QStringLiteral("[4] Aérea"), QStringLiteral("[5] Postal"), QStringLiteral("[6] Ferroviária"),
             QStringLiteral("[7] Rodoviária"), QStringLiteral("[8] Conduto / Rede Transmissão"),
             QStringLiteral("[9] Meios Próprios"), QStringLiteral("[10] Entrada / Saída ficta"),
             QStringLiteral("[11] Courier"), QStringLiteral("[12] Handcarry")});
        d.Edit(m, "edtVAFRMM", QStringLiteral("Val. AFRMM"), "vAFRMM");
        cbIntermedio = d.Combo("cbIntermedio", QStringLiteral("Forma Importação"),
                               {QStringLiteral("[1] Importação por conta própria"),
                                QStringLiteral("[2] Importação por conta e ordem"),
                                QStringLiteral("[3] Importação por encomenda")});
        d.Fim();
    }
    {
        UfmdMovimentacaoNFe_Grade x(pagina("Exportação"), 4);
        cbUFSaida = x.Combo("cbUFSaida", QStringLiteral("UF Saída"), {});
        x.Edit(m, "edtXLocExporta", QStringLiteral("Local de Exportação"), "xLocExporta", 2);
        x.Edit(m, "edtXLocDespacho", QStringLiteral("Local de Despacho"), "xLocDespacho", 2);
        x.Fim();
    }
    // The tabs go under the items only when the grid's parent is laid out vertically; with another
    // kind of layout they remain a child of the form without a place in it.
    if (auto *v = qobject_cast<QVBoxLayout *>(DBGridEx->parentWidget()->layout())) {
        v->addWidget(pgcAbas);
    }

    // Adicionar and Salvar do more here than the base's.
    disconnect(BtnAdd, &QPushButton::clicked, this, &TfmdMestreDetalhe::BtnAddClick);
    disconnect(BtnOk, &QPushButton::clicked, this, &TfmdMestreDetalhe::BtnOkClick);
    // The null receiver and slot drop every connection of the grid's double click, so that the
    // test on tpNota below is the sole way from a double click to the item editor.
    disconnect(DBGridEx, &QAbstractItemView::doubleClicked, nullptr, nullptr);
    connect(BtnAdd, &QPushButton::clicked, this, &TfmdMovimentacaoNFe::BtnAddItemClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfmdMovimentacaoNFe::BtnOkNotaClick);
    // The registered action is replaced together with the click, so both ways of triggering the
    // button go through the note's own checks.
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
        Guard("cbNatOpChange", [this] { cbNatOpChange(); });
    });
    connect(btnGerarPercelas, &QPushButton::clicked, this,
            [this] { Guard("btnGerarPercelasClick", [this] { btnGerarPercelasClick(); }); });
    for (QRadioButton *rb : {rbSomaICMSSTSim, rbSomaICMSSTNao}) {
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool marcado) {
            // Moving the choice fires toggled twice, once for the button that goes off and once
            // for the one that goes on. Changing SIM to NÃO gives SIM false, skipped here, and NÃO
            // true, which writes "N" and recalculates once.
            if (!marcado) {
                return;
            }
            Guard("rgSomaICMSSTClick", [this, rb] {
                editarCabecalho();
                ZQMestre()->FieldByName(QStringLiteral("somaICMSST"))
                    ->SetValue(rb == rbSomaICMSSTSim ? QStringLiteral("S") : QStringLiteral("N"));
                // Whether the ICMS ST counts in the note's total has just changed, so the totals
                // are computed again at once.
                AtualizarTotais();
            });
        });
    }
    connect(btnAddRef, &QPushButton::clicked, this, [this] { Guard("btnAddRefClick", [this] { btnAddRefClick(); }); });
    connect(btnEditRef, &QPushButton::clicked, this,
            [this] { Guard("btnEditRefClick", [this] { btnEditRefClick(); }); });
    connect(grdReferencias, &QAbstractItemView::doubleClicked, this,
            [this] { Guard("btnEditRefClick", [this] { btnEditRefClick(); }); });
    connect(btnDelRef, &QPushButton::clicked, this, [this] { Guard("btnDelRefClick", [this] { btnDelRefClick(); }); });
    connect(btnPessoa, &QPushButton::clicked, this, [this] { Guard("btnPessoaClick", [this] { btnPessoaClick(); }); });
    connect(btnCidade, &QPushButton::clicked, this, [this] { Guard("btnCidadeClick", [this] { btnCidadeClick(); }); });
    connect(btnAidf, &QPushButton::clicked, this, [this] { Guard("btnAidfClick", [this] { btnAidfClick(); }); });
    connect(btnTransportador, &QPushButton::clicked, this,
            [this] { Guard("btnTransportadorClick", [this] { btnTransportadorClick(); }); });
    // After the base's delete (which puts the header back into edit) the totals follow the items.
    const auto totais = [this] {
        Guard("BtnDeleteClick", [this] {
            // The delete may leave the datasets closed, and there is nothing to add up then.
            if (ZQMestre()->Active() && ZQDetalhe()->Active()) {
                AtualizarTotais();
            }
        });
    };
    // Qt calls slots in the order they were connected. The base's delete was connected earlier, so
    // the totals are computed from the items that remain.
    connect(BtnDelete, &QPushButton::clicked, this, totais);
    // The registered action does not pass through the click's connections, so it has to run both
    // steps itself and in the same order.
    DefinirAcao(BtnDelete, [this, totais] {
        BtnDeleteClick();
        totais();
    });
    connect(BtnLocalizar, &QPushButton::clicked, this, &TfmdMovimentacaoNFe::BtnLocalizarNotaClick);
    DefinirAcao(BtnLocalizar, [this] { BtnLocalizarNotaClick(); });
    // These four controls have a rule that runs on leaving them, and Qt has no signal for that
    // with the focus reason. eventFilter handles them.
    for (QWidget *w : {static_cast<QWidget *>(edtNome), static_cast<QWidget *>(edtChaveNFe),
                       static_cast<QWidget *>(edtTransportador), static_cast<QWidget *>(cbNatOp)}) {
        w->installEventFilter(this);
    }
}

// Searches the tabs by object name and gives null when none matches. The constructor uses the
// result without a test, so the names it passes must equal the ones in its tab lists, accents
// included.
QWidget *TfmdMovimentacaoNFe::pagina(const char *nome) const
{
    for (int i = 0; i < pgcAbas->count(); ++i) {
        if (pgcAbas->widget(i)->objectName() == QString::fromUtf8(nome)) {
            return pgcAbas->widget(i);
        }
    }
    return nullptr;
}

// Reads a header column as text. A missing master or column gives an empty string, so comparisons
// with a code just turn out false.
QString TfmdMovimentacaoNFe::campo(const char *nome) const
{
    TField *f = ZQMestre() ? ZQMestre()->FindField(QString::fromLatin1(nome)) : nullptr;
    return f ? f->AsString() : QString();
}

bool TfmdMovimentacaoNFe::somenteLeitura() const
{
    return m_somenteLeitura;
}

// Prepares the screen for the current row. The order matters: lists first, then a new note's
// defaults, then the positions, then the states that depend on them, and the instalments last.
// Handlers whose effect is needed are called by hand, because positioning does not fire them.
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
            // The natures are limited to the current movement type, so a note whose nature belongs
            // to the other type will not find it in the list.
            n.SetSQL(QStringList{QStringLiteral("SELECT idNatOp, descricao FROM nat_op WHERE tipo = :tipo"),
                                 QStringLiteral("ORDER BY descricao")});
            n.SetParam(QStringLiteral("tipo"), TipoMovimentoAtual);
            n.Open();
            for (n.First(); !n.Eof(); n.Next()) {
                // Gives items such as "[12]  Venda". BracketCode takes the 12 for idNatOp and
                // BracketTextPart takes the description for natOp.
                cbNatOp->addItem(QStringLiteral("[") + n.FieldByName(QStringLiteral("idNatOp"))->AsString() +
                                 QStringLiteral("]  ") + n.FieldByName(QStringLiteral("descricao"))->AsString());
            }
            cbSituacao->addItems(UfmdMovimentacaoNFe_Situacoes());
            cbFinalidade->addItems(UfmdMovimentacaoNFe_Finalidades());
            cbFrete->addItems(UfmdMovimentacaoNFe_Fretes());
            cbDocProprio->addItems({QStringLiteral("[S] Sim"), QStringLiteral("[N] Não")});
            cbFormaPagamento->addItems(GetListaTipoPg());
            cbFormaPagamento->setCurrentIndex(-1);
            // The operator's registers; with several, the head item of them all goes.
            QStringList caixas = GetListaCaixas(IdOperadorLogado);
            // A list with one entry has no head item, so removing the first there would leave the
            // operator without a register.
            if (caixas.size() > 1) {
                caixas.removeFirst();
            }
            cbCaixa->addItems(caixas);
            cbCaixa->setCurrentIndex(-1);
            // "D" for an entry and "C" for an exit are the same letters AbrirParcelas uses to
            // select the note's accounts.
            cbContaCaixa->addItems(GetListaContasCaixa(entrada ? QStringLiteral("D") : QStringLiteral("C"), 2, c));
            cbContaCaixa->setCurrentIndex(-1);
        }
        // A new note's defaults come before the combos read the row.
        if (m.State() == TDataSetState::dsInsert) {
            m.FieldByName(QStringLiteral("modoMov"))->SetValue(TipoMovimentoAtual);
            m.FieldByName(QStringLiteral("tpNota"))->SetValue(QStringLiteral("NFe"));
            // The clock is read once so that the dates and the hour come from the same moment,
            // even around midnight.
            const QDateTime agora = Relogio::Agora();
            m.FieldByName(QStringLiteral("dtEmissao"))->SetValue(agora.date());
            m.FieldByName(QStringLiteral("dtMovimentacao"))->SetValue(agora.date());
            m.FieldByName(QStringLiteral("hrMovimentacao"))->SetValue(HoraSaidaNFe(agora));
            m.FieldByName(QStringLiteral("somaICMSST"))->SetValue(QStringLiteral("S"));
        }
        // An unknown nature, purpose or situation falls back to the first entry, and freight to
        // position 5, "Sem frete". On a new note these are therefore the starting choices, and
        // gravarCombos later writes them.
        UfmdMovimentacaoNFe_Posicionar(cbNatOp, campo("idNatOp"), 0);
        UfmdMovimentacaoNFe_Posicionar(cbFinalidade, campo("finNFe"), 0);
        UfmdMovimentacaoNFe_Posicionar(cbFrete, campo("modFrete"), 5);
        UfmdMovimentacaoNFe_Posicionar(cbSituacao, campo("stMov"), 0);
        // Called by hand since positioning was silent. It locks or opens the cancellation reason
        // according to the situation just shown.
        cbSituacaoChange();
        cbNatOp->setToolTip(cbNatOp->currentText());
        // The transfer flag follows the nature the note already has; an opening writes nothing
        // (a combo that could not stand on the note's nature shows its first one, not the note's).
        NaturezaTransferencia = RegrasEditorNota::NaturezaDeTransferencia(c, campo("idNatOp").toLongLong());
        // The starting point for cbNatOpExit, which compares against it to tell whether the user
        // picked another nature.
        m_posicaoNatOp = cbNatOp->currentIndex();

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
            // Without a stored value an entry counts as someone else's document, position 1, "[N]
            // Não". The exit branch falls back to position 0, "[S] Sim".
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
            // The key can be reached with the mouse, for example to copy it, but the Tab key
            // passes over it.
            edtChaveNFe->setFocusPolicy(Qt::ClickFocus);
            UfmdMovimentacaoNFe_Posicionar(cbDocProprio, campo("docProprio"), 0);
            const QString tp = campo("tpNota");
            const bool fiscal = tp == QLatin1String("NFe") || tp == QLatin1String("NFCe");
            // For an exit of type NFe or NFCe neither the situation nor the ownership can be
            // chosen by hand. btnAidfClick and cbNatOpExit repeat this test after they may have
            // changed the case.
            cbSituacao->setEnabled(!fiscal);
            cbDocProprio->setEnabled(!fiscal);
        }
        // The combo was positioned without a signal, so the lock on series, AIDF and number has to
        // be set here.
        cbDocProprioChange();

        // An exit document already issued is only looked at.
        const QString especie = campo("especie").toUpper();
        // The species is compared in capitals because it is stored in mixed case in places. An
        // exit with stMov "E" and species "NFe" becomes read-only; the same note with stMov "M"
        // stays open, and so does an entry.
        if (campo("modoMov") == QLatin1String("S") && campo("stMov") != QLatin1String("M") &&
            (especie == QLatin1String("NFE") || especie == QLatin1String("NFCE") || especie == QLatin1String("CFE") ||
             especie == QLatin1String("CF"))) {
            // Disabling the controls is not enough: this flag also stops the rules that
            // eventFilter runs on leaving a field, which would put the row into edit.
            m_somenteLeitura = true;
            for (QPushButton *b : {BtnPrint, BtnAdd, BtnDelete, BtnEdit, BtnOk}) {
                b->setEnabled(false);
            }
            pnlMestre->setEnabled(false);
            DBGridEx->setEnabled(false);
            // By position these are Valores, Informações Adicionais, Transportador and
            // Parcelamento.
            for (int i = 0; i < 4; ++i) {
                pgcAbas->widget(i)->setEnabled(false);
            }
        }

        {
            const QSignalBlocker b1(cbUFDesemb), b2(cbUFSaida), b3(cbViaTransp), b4(cbIntermedio);
            TDataSet u(&c);
            u.SetSQL(QStringLiteral("SELECT DISTINCT uf FROM cidades WHERE uf IS NOT NULL AND uf <> '' ORDER BY uf"));
            u.Open();
            for (u.First(); !u.Eof(); u.Next()) {
                // The item is the bare code, "[SP]", with no description after it, so BracketCode
                // reads it like the other lists.
                const QString item = QStringLiteral("[") + u.FieldByName(QStringLiteral("uf"))->AsString() +
                                     QStringLiteral("]");
                cbUFDesemb->addItem(item);
                cbUFSaida->addItem(item);
            }
            // These four columns are optional: -1 leaves the combo empty, and gravarCombos turns
            // an empty combo back into NULL.
            UfmdMovimentacaoNFe_Posicionar(cbUFDesemb, campo("UFDesemb"), -1);
            UfmdMovimentacaoNFe_Posicionar(cbUFSaida, campo("UFSaidaPais"), -1);
            UfmdMovimentacaoNFe_Posicionar(cbViaTransp, campo("tpViaTransp"), -1);
            UfmdMovimentacaoNFe_Posicionar(cbIntermedio, campo("tpIntermedio"), -1);
        }
        AjustarAbaImportacao();
        AjustarAbaExportacao();

        TDataSet *refs = DM1->zqNotasReferenciadas;
        // The references' dataset belongs to the data module and may still be open. It is handed
        // to the model after opening, so the grid has rows to show.
        if (!refs->Active()) {
            refs->Open();
        }
        m_modelRef->SetDataSet(refs);

        {
            // setChecked would otherwise fire the handler that writes somaICMSST, and opening a
            // note would already put it into edit. A value other than "N", an empty one included,
            // shows as SIM.
            const QSignalBlocker b1(rbSomaICMSSTSim), b2(rbSomaICMSSTNao);
            (campo("somaICMSST") == QLatin1String("N") ? rbSomaICMSSTNao : rbSomaICMSSTSim)->setChecked(true);
        }
        AbrirParcelas();
    });
}

// Recalculates the header's totals in the master row. It has to run after each event that changes
// the items or the way they add up: an item edited or deleted, or the ICMS ST choice.
void TfmdMovimentacaoNFe::AtualizarTotais()
{
    RegrasTotaisNota::AtualizarTotais(*ZQMestre(), TipoMovimentoAtual);
}

// Reloads the note's accounts. Closing first makes the query run again with the new parameters;
// the type is "D" on an entry and "C" on an exit, so accounts of the other type are left out.
void TfmdMovimentacaoNFe::AbrirParcelas()
{
    zqContas->Close();
    zqContas->SetParam(QStringLiteral("idOrigem"), ZQMestre()->FieldByName(QStringLiteral("idMovimentacao"))->Value());
    zqContas->SetParam(QStringLiteral("tipo"),
                       TipoMovimentoAtual == QLatin1String("E") ? QStringLiteral("D") : QStringLiteral("C"));
    zqContas->Open();
    m_modelParcelas->SetDataSet(zqContas);
}

// Checks the note, the amounts, the three choices, the register and the settled accounts in turn,
// and then asks for confirmation. The old instalments are replaced after the user's Yes, so
// leaving at an earlier step keeps them as they were.
void TfmdMovimentacaoNFe::btnGerarPercelasClick()
{
    if (!ValidarNota()) {
        return;
    }
    TDataSet &m = *ZQMestre();
    TConexao &c = *m.Connection();
    RegrasTotaisNota::TPedidoParcelas p;
    p.IdMovimentacao = m.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
    p.Saida = TipoMovimentoAtual != QLatin1String("E");
    // The amount to split is base.Valor, worked out from the species, the ICMS ST choice and the
    // note's total, and it is not necessarily totalLiquido. base.Aviso is kept for later, to be
    // shown just before the confirmation.
    const RegrasTotaisNota::TBaseParcelas base =
        RegrasTotaisNota::BaseDasParcelas(c, p.IdMovimentacao, m.FieldByName(QStringLiteral("especie"))->AsString(),
                                          m.FieldByName(QStringLiteral("somaICMSST"))->AsString() != QLatin1String("N"),
                                          m.FieldByName(QStringLiteral("totalLiquido"))->AsCurrency());
    p.TotalLiquido = base.Valor;
    // A combo with nothing selected has an empty text and so counts as no down payment.
    p.Entrada = cbEntrada->currentText() == QLatin1String("SIM");
    p.QtdeParcelas = edtQtdeParcelas->value();
    p.Intervalo = edtIntervalo->value();
    const QString erro = RegrasTotaisNota::ConferirValores(p);
    if (!erro.isEmpty()) {
        ShowMessageBox(erro, windowTitle(), MsgFlags::Information);
        return;
    }
    for (const auto &[cb, mensagem] :
         {std::pair{cbCaixa, "Selecione um caixa."}, std::pair{cbFormaPagamento, "Selecione uma forma de pagamento."},
          std::pair{cbContaCaixa, "Selecione uma conta do caixa."}}) {
        // An empty code means that nothing is selected. The loop stops at the first one, so the
        // user gets one message at a time.
        if (BracketCode(cb->currentText()).isEmpty()) {
            ShowMessageBox(QString::fromUtf8(mensagem), windowTitle(), MsgFlags::Information);
            if (cb != cbCaixa) {
                SetFocusSafe(cb);
            }
            return;
        }
    }
    p.IdCaixa = BracketCode(cbCaixa->currentText()).toInt();
    p.CodTipoPg = BracketCode(cbFormaPagamento->currentText());
    p.CodContasCaixa = BracketCode(cbContaCaixa->currentText());
    // The register must accept the operation before anything is asked or written; a refusal ends
    // the method here.
    if (!TControleCaixa::GetInstance(&c)->VerificarCaixa(p.IdCaixa, -1, true)) {
        return;
    }
    p.IdPessoa = m.FieldByName(QStringLiteral("idPessoa"))->AsInteger();
    p.DiaVencimento = RegrasTotaisNota::DiaVencimento(c, p.IdPessoa);
    p.IdOperador = IdOperadorLogado.toInt();
    p.NumNF = m.FieldByName(QStringLiteral("numNF"))->AsString();
    p.Hoje = QDateTime::currentDateTime();
    // A settled instalment has its cash-book entries: it is never replaced silently.
    const QString baixada = RegrasTotaisNota::ContaBaixada(c, p.IdMovimentacao, p.Saida, false);
    if (!baixada.isEmpty()) {
        ShowMessageBox(baixada, windowTitle(), MsgFlags::Information);
        return;
    }
    if (!base.Aviso.isEmpty()) {
        ShowMessageBox(base.Aviso, windowTitle(), MsgFlags::Information);
    }
    if (ShowMessageBox(QStringLiteral("Deseja gerar o parcelamento dessa movimentação?"), windowTitle(),
                       MsgFlags::Question) != MsgResult::Yes) {
        return;
    }
    // An instalment still being edited is dropped, because its row is about to be replaced and a
    // later post would refer to an account that is gone.
    if (zqContas->State() != TDataSetState::dsBrowse) {
        zqContas->Cancel();
    }
    // The old rows go and the new ones come in one unit: a failure leaves the old ones.
    ExecutarGravacao(
        &c,
        [&] {
            // The result is the reason for a refusal, empty on success. Returning false reports
            // the failure to ExecutarGravacao, so the deletion of the old rows is not kept.
            const QString recusa = RegrasTotaisNota::GerarParcelas(*DM1, p);
            if (!recusa.isEmpty()) {
                ShowMessageBox(recusa, windowTitle(), MsgFlags::Information);
                return false;
            }
            return true;
        },
        [] {}, false);
    // Runs after a success and after a refusal, so the grid shows what the table really holds.
    AbrirParcelas();
}

void TfmdMovimentacaoNFe::FormActivate()
{
    // Back from the item editor: the totals follow the items.
    if (ZQMestre() && ZQMestre()->Active()) {
        AtualizarTotais();
    }
}

// The series, AIDF and number of an own document are not typed, while those of someone else's
// document are copied from the paper. It runs on the user's change and once from FormCreate.
void TfmdMovimentacaoNFe::cbDocProprioChange()
{
    const bool proprio = BracketCode(cbDocProprio->currentText()) == QLatin1String("S");
    for (TDBEditEx *e : {edtSerie, edtAidf, edtNumNF}) {
        e->SetReadOnlyEx(proprio);
    }
}

// The reason can be typed while the situation is "C" and is wiped when it is something else, so a
// note that is not cancelled does not keep an old reason.
void TfmdMovimentacaoNFe::cbSituacaoChange()
{
    const bool cancelado = BracketCode(cbSituacao->currentText()) == QLatin1String("C");
    edtMotivoCancelamento->SetReadOnlyEx(!cancelado);
    if (!cancelado) {
        TField *f = ZQMestre()->FindField(QStringLiteral("motivoCancelamento"));
        // Clears when there is text and the row is already in edit or insert. Opening a note in
        // browse therefore leaves the row untouched.
        if (f && !f->AsString().isEmpty() && ZQMestre()->State() != TDataSetState::dsBrowse) {
            f->Clear();
        }
    }
}

// The combos are not bound to the row, so their codes reach it here. ValidarNota calls this before
// its rules, which read the row and would otherwise judge the earlier choices. The row is left in
// edit.
void TfmdMovimentacaoNFe::gravarCombos()
{
    TDataSet &m = *ZQMestre();
    if (m.State() == TDataSetState::dsBrowse) {
        m.Edit();
    }
    const auto gravar = [&m](const char *coluna, QComboBox *cb) {
        // The code is what gets stored: "[9] Sem frete" writes 9 to modFrete.
        const QString codigo = BracketCode(cb->currentText());
        TField *f = m.FieldByName(QString::fromLatin1(coluna));
        // An empty choice is stored as NULL and not as an empty text.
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
    gravar("UFDesemb", cbUFDesemb);
    gravar("UFSaidaPais", cbUFSaida);
    gravar("tpViaTransp", cbViaTransp);
    gravar("tpIntermedio", cbIntermedio);
}

// Writes the combos to the row, gathers what the rules cannot read from it, and runs them. On a
// failure it shows the message, opens the tab and focuses the field. The row stays in edit with
// the combos written, whatever the result.
bool TfmdMovimentacaoNFe::ValidarNota()
{
    TDataSet &m = *ZQMestre();
    gravarCombos();
    if (TField *f = m.FindField(QStringLiteral("natOp"))) {
        // Stores the nature's description beside its code, taken from the part of the item after
        // the brackets.
        f->SetValue(BracketTextPart(cbNatOp->currentText(), 0));
    }
    TDataSet *refs = DM1->zqNotasReferenciadas;
    RegrasValidacaoNota::TContexto c;
    c.IeEmpresa = Empresa.IE;
    c.UfEmpresa = Empresa.UF;
    c.CepEmpresa = Empresa.CEP;
    c.TipoMovimento = TipoMovimentoAtual;
    c.IdOperador = IdOperadorLogado;
    c.DocProprioCombo = cbDocProprio->currentText();
    // This is the position and not the code: "Sem frete" arrives as 5, not 9.
    c.PosicaoFrete = cbFrete->currentIndex();
    // A references' dataset that is missing or closed counts as no references.
    c.QtdeReferencias = refs && refs->Active() ? refs->RecordCount() : 0;
    // Whether the import and export tabs are visible tells the rules if the note is one of those.
    // The AjustarAba methods must therefore have run since the last change of state.
    c.AbaImportacao = pgcAbas->isTabVisible(6);
    c.AbaExportacao = pgcAbas->isTabVisible(7);
    if (lblNome) {
        c.LegendaNome = lblNome->text();
    }
    if (lblDtMov) {
        c.LegendaData = lblDtMov->text();
    }
    c.Titulo = windowTitle();
    const RegrasValidacaoNota::TFalha f = RegrasValidacaoNota::Validar(m, c);
    if (!f.Falhou) {
        return true;
    }
    // With Perguntada set the message box is skipped, and the tab and field are still selected
    // below.
    if (!f.Perguntada) {
        ShowMessageBox(f.Mensagem, windowTitle(), f.Tipo);
    }
    // The tab is opened before the focus is set, because a field on a hidden page cannot take it.
    // The match is by caption, so renaming a tab breaks the link with the rules.
    for (int i = 0; i < pgcAbas->count() && !f.Aba.isEmpty(); ++i) {
        if (pgcAbas->tabText(i) == f.Aba) {
            pgcAbas->setCurrentIndex(i);
        }
    }
    if (!f.Campo.isEmpty()) {
        SetFocusSafe(findChild<QWidget *>(f.Campo));
    }
    return false;
}

// The import tab needs both a foreign counterpart, state "EX", and a nature of type "E". With "EX"
// and "E" tab 6 shows and tab 7 hides; with "SP" both hide. Call it after either column changes.
void TfmdMovimentacaoNFe::AjustarAbaImportacao()
{
    pgcAbas->setTabVisible(6, campo("uf") == QLatin1String("EX") && campo("tipoNatOp") == QLatin1String("E"));
}

// The counterpart of the import test, with a nature of type "S". The two conditions differ in that
// letter, so the tabs are not visible together.
void TfmdMovimentacaoNFe::AjustarAbaExportacao()
{
    pgcAbas->setTabVisible(7, campo("uf") == QLatin1String("EX") && campo("tipoNatOp") == QLatin1String("S"));
}

// Call it before writing to the header. A row already in edit or insert is left as it is, so
// calling it twice does no harm to what was typed.
void TfmdMovimentacaoNFe::editarCabecalho()
{
    if (ZQMestre()->State() == TDataSetState::dsBrowse) {
        ZQMestre()->Edit();
    }
}

// Runs a search window. When ExecutarBusca is set it takes the place of the modal dialog and must
// return a dialog code, since callers compare the result with QDialog::Accepted.
int TfmdMovimentacaoNFe::executar(TlstAuxiliar &busca)
{
    return ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
}

// Does three jobs: Down in the instalments' grid, the nature's position on entering and leaving
// its combo, and the rules for leaving the name, the key and the carrier. Other events go on to
// the base class.
bool TfmdMovimentacaoNFe::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grdParcelas && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        // Down posts the row's edit; the grid never appends a row below the last.
        bool ultima = false;
        Guard("DBGridEx2KeyDown", [this, &ultima] {
            if (zqContas->Active() && zqContas->State() != TDataSetState::dsBrowse) {
                zqContas->Post();
            }
            // Rows count from 0: with 3 rows the last is row 2, and 2 >= 3 - 1 holds. Having no
            // current row counts as the last as well, and the key is then swallowed.
            const QModelIndex i = grdParcelas->currentIndex();
            ultima = !i.isValid() || i.row() >= m_modelParcelas->rowCount() - 1;
        });
        if (ultima) {
            return true;
        }
    }
    // Remembers where the combo stood on entry, so that leaving it without a change does not run
    // the nature's rule.
    if (watched == cbNatOp && event->type() == QEvent::FocusIn) {
        m_posicaoNatOp = cbNatOp->currentIndex();
    }
    if (watched == cbNatOp && event->type() == QEvent::FocusOut && !m_somenteLeitura) {
        const auto razao = static_cast<QFocusEvent *>(event)->reason();
        // Opening the combo's own list takes the focus as a popup, and switching windows does so
        // too. Neither means the user has finished with the field.
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason) {
            Guard("cbNatopExit", [this] { cbNatOpExit(); });
        }
    }
    if (event->type() == QEvent::FocusOut && !m_somenteLeitura) {
        const auto razao = static_cast<QFocusEvent *>(event)->reason();
        // A dialog or a menu taking the focus is not the user leaving the field.
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason) {
            auto *edit = qobject_cast<TDBEditEx *>(watched);
            if (edit && (edit == edtNome || edit == edtChaveNFe || edit == edtTransportador)) {
                // The edit writes its field first; the rule then reads the row.
                const bool r = static_cast<QObject *>(edit)->event(event);
                const QString texto = edit->text();
                if (edit == edtNome) {
                    qint64 n = 0;
                    // A number is taken as a person's code and starts the search; a typed name
                    // stays as free text.
                    if (RegrasEditorNota::NumeroDigitado(texto, n)) {
                        Guard("dbeNomeExit", [this, texto] { buscarPessoa(texto); });
                    }
                } else if (edit == edtChaveNFe) {
                    Guard("edtChaveNFeExit", [this] { edtChaveNFeExit(); });
                } else {
                    qint64 n = 0;
                    // Same rule as for the name: a code is looked up and other text is kept as the
                    // carrier's name.
                    if (RegrasEditorNota::NumeroDigitado(texto, n)) {
                        Guard("edtTransportadorExit", [this, texto] { buscarTransportador(texto); });
                    }
                }
                return r;
            }
        }
    }
    return TfmdMestreDetalhe::eventFilter(watched, event);
}

void TfmdMovimentacaoNFe::btnPessoaClick()
{
    buscarPessoa(edtNome->text());
}

// Finds the person by code, or opens the list of customers or suppliers. A number that exists is
// taken without a window; an unknown one opens the list filtered by it, and other text opens the
// list unfiltered.
void TfmdMovimentacaoNFe::buscarPessoa(const QString &digitado)
{
    TConexao &c = *ZQMestre()->Connection();
    const bool entrada = TipoMovimentoAtual == QLatin1String("E");
    // A return note is the counterpart's: the customer whose goods come back on an entry, the
    // supplier the goods go back to on an exit.
    const bool devolucao = RegrasEditorNota::NotaDeDevolucao(c, BracketCode(cbFinalidade->currentText()).toInt(),
                                                             BracketCode(cbNatOp->currentText()).toLongLong());
    const bool fornecedores = RegrasEditorNota::BuscaFornecedores(entrada, devolucao);
    qint64 numero = 0;
    const bool porNumero = RegrasEditorNota::NumeroDigitado(digitado, numero);
    if (porNumero) {
        TDataSet q(&c);
        q.SetSQL(RegrasEditorNota::SqlPessoaPorId(fornecedores));
        q.SetParam(QStringLiteral("id"), numero);
        q.Open();
        if (!q.IsEmpty()) {
            // pessoaEscolhida takes this row as well as one from the list, so both queries have to
            // name their columns alike. A column missing from one would clear that field in the
            // header.
            pessoaEscolhida(q);
            return;
        }
    }
    TlstAuxiliar busca(this, c);
    busca.setWindowTitle(fornecedores ? QStringLiteral("Lista auxiliar de Fornecedores")
                                      : QStringLiteral("Lista auxiliar de Clientes"));
    busca.zrqAuxiliar->SetSQL(RegrasEditorNota::SqlPessoas(fornecedores));
    // The country's code is hidden from the user but must stay in the query, because
    // pessoaEscolhida copies it.
    busca.SetOcultarCampo(QStringLiteral("codPais"));
    busca.DBMemo->setVisible(false);
    if (porNumero) {
        busca.SetFiltro(QString::number(numero), true);
    }
    TDataSet *r = busca.zrqAuxiliar;
    // Accepting the window is not enough: a closed or empty result has no row to copy, and the
    // header then stays as it was.
    if (executar(busca) != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
        return;
    }
    pessoaEscolhida(*r);
}

// Copies the person into the header, replacing the address typed before, and then refreshes what
// depends on the state: the nature's effect on the items and the import and export tabs.
void TfmdMovimentacaoNFe::pessoaEscolhida(const TDataSet &r)
{
    editarCabecalho();
    TDataSet &m = *ZQMestre();
    // Taken before the copy below overwrites it, since the comparison further down needs the
    // earlier state.
    const QString ufAntes = campo("uf");
    UfmdMovimentacaoNFe_Copiar(m, "idPessoa", r, "ID");
    UfmdMovimentacaoNFe_Copiar(m, "nomePessoa", r, "Razão Social");
    UfmdMovimentacaoNFe_Copiar(m, "cpfCnpj", r, "CPF / CNPJ");
    UfmdMovimentacaoNFe_Copiar(m, "codcidade", r, "Cod. Cidade");
    UfmdMovimentacaoNFe_Copiar(m, "codPais", r, "codPais");
    UfmdMovimentacaoNFe_Copiar(m, "uf", r, "UF");
    UfmdMovimentacaoNFe_Copiar(m, "cidade", r, "Cidade");
    UfmdMovimentacaoNFe_Copiar(m, "bairro", r, "Bairro");
    UfmdMovimentacaoNFe_Copiar(m, "logradouro", r, "Logradouro");
    UfmdMovimentacaoNFe_Copiar(m, "numero", r, "Número");
    UfmdMovimentacaoNFe_Copiar(m, "complemento", r, "Complemento");
    UfmdMovimentacaoNFe_Copiar(m, "cep", r, "cep");
    UfmdMovimentacaoNFe_Copiar(m, "telefone", r, "Telefone");
    UfmdMovimentacaoNFe_Copiar(m, "emial", r, "e-mail");
    const QString rgIe = UfmdMovimentacaoNFe_Texto(r, "RG / IE");
    const QString uf = campo("uf");
    // The registration is checked against the new state, as each state has its own format, so this
    // must follow the copy of "UF". A text that fails the check, or an empty one, leaves rgIe
    // NULL.
    if (!rgIe.isEmpty() && IsValidIE(rgIe, uf)) {
        m.FieldByName(QStringLiteral("rgIe"))->SetValue(rgIe);
    } else {
        m.FieldByName(QStringLiteral("rgIe"))->Clear();
    }
    // The CFOPs follow the destination.
    if (!ufAntes.isEmpty() && ufAntes != uf) {
        cbNatOpChange();
    }
    AjustarAbaImportacao();
    AjustarAbaExportacao();
    BtnAdd->setFocus(Qt::OtherFocusReason);
}

// Code, state and name of the city are written together from one row so that they cannot
// contradict each other. The tabs follow, since the state may have become or ceased to be "EX".
void TfmdMovimentacaoNFe::btnCidadeClick()
{
    TlstAuxiliar busca(this, *ZQMestre()->Connection());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Cidades"));
    busca.zrqAuxiliar->SetSQL(RegrasEditorNota::SqlCidades());
    TDataSet *r = busca.zrqAuxiliar;
    if (executar(busca) != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
        return;
    }
    editarCabecalho();
    TDataSet &m = *ZQMestre();
    UfmdMovimentacaoNFe_Copiar(m, "codcidade", *r, "Cod. Cidade");
    UfmdMovimentacaoNFe_Copiar(m, "uf", *r, "UF");
    UfmdMovimentacaoNFe_Copiar(m, "cidade", *r, "Cidade");
    AjustarAbaImportacao();
    AjustarAbaExportacao();
}

// Runs when the user picks a nature and when pessoaEscolhida changes the state. TrocarNatureza
// works on the header and the items first, and AplicarNatureza runs once that has been accepted.
void TfmdMovimentacaoNFe::cbNatOpChange()
{
    cbNatOp->setToolTip(cbNatOp->currentText());
    // With no nature selected or the items closed there is nothing to convert, and only the
    // tooltip is updated.
    if (cbNatOp->currentIndex() < 0 || !ZQDetalhe() || !ZQDetalhe()->Active()) {
        return;
    }
    TDataSet &m = *ZQMestre();
    const qint64 id = BracketCode(cbNatOp->currentText()).toLongLong();
    const RegrasEditorNota::TTrocaNatureza r = RegrasEditorNota::TrocarNatureza(m, *ZQDetalhe(), id, Empresa.UF);
    // r.Erro chooses between an error and a plain notice; in both cases the method ends before
    // AplicarNatureza.
    if (!r.Ok) {
        ShowMessageBox(r.Mensagem, windowTitle(), r.Erro ? MsgFlags::Error : MsgFlags::Information);
        return;
    }
    RegrasEditorNota::AplicarNatureza(m, id);
}

// Runs on leaving the combo. It brings in the nature's additional information and, for an exit
// without a number, puts the note back to being assembled and moves on to the recipient.
void TfmdMovimentacaoNFe::cbNatOpExit()
{
    TDataSet &m = *ZQMestre();
    // A new note goes on even with the same position: its first nature was selected by FormCreate,
    // and accepting it without a change must still bring its information.
    if (cbNatOp->currentIndex() == m_posicaoNatOp && m.State() != TDataSetState::dsInsert) {
        return;
    }
    m_posicaoNatOp = cbNatOp->currentIndex();
    RegrasEditorNota::InformacoesNatureza(m, BracketCode(cbNatOp->currentText()).toLongLong(), Empresa.CRT,
                                          QDate::currentDate());
    // An empty number converts to 0, so a blank one and a stored zero both mean that the note was
    // not numbered yet.
    if (campo("numNF").toLongLong() == 0 && TipoMovimentoAtual == QLatin1String("S")) {
        const QString tp = campo("tpNota");
        const bool fiscal = tp == QLatin1String("NFe") || tp == QLatin1String("NFCe");
        cbSituacao->setEnabled(!fiscal);
        cbDocProprio->setEnabled(!fiscal);
        // If "M" were not found, the combo would stay where it is, because its own index is the
        // fallback.
        UfmdMovimentacaoNFe_Posicionar(cbSituacao, QStringLiteral("M"), cbSituacao->currentIndex());
        edtNome->setFocus(Qt::OtherFocusReason);
    }
}

// Takes species, type and AIDF from the chosen row. The order counts: the type is worked out first
// from the species and the current type, and the locks on the situation and ownership then follow
// the new type.
void TfmdMovimentacaoNFe::btnAidfClick()
{
    TlstAuxiliar busca(this, *ZQMestre()->Connection());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de AIDFs"));
    busca.zrqAuxiliar->SetSQL(RegrasEditorNota::SqlAidfs());
    TDataSet *r = busca.zrqAuxiliar;
    if (executar(busca) != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
        return;
    }
    editarCabecalho();
    TDataSet &m = *ZQMestre();
    const QString especie = UfmdMovimentacaoNFe_Texto(*r, "Espécie");
    m.FieldByName(QStringLiteral("tpNota"))->SetValue(RegrasEditorNota::TpNotaDaEspecie(especie, campo("tpNota")));
    UfmdMovimentacaoNFe_Copiar(m, "idAidf", *r, "Id. AIDF");
    m.FieldByName(QStringLiteral("especie"))->SetValue(especie);
    if (TipoMovimentoAtual != QLatin1String("E")) {
        const QString tp = campo("tpNota");
        const bool fiscal = tp == QLatin1String("NFe") || tp == QLatin1String("NFCe");
        cbSituacao->setEnabled(!fiscal);
        cbDocProprio->setEnabled(!fiscal);
    }
    // The AIDF number and series are copied for an own document. For someone else's they are left
    // to what the user typed.
    if (BracketCode(cbDocProprio->currentText()) == QLatin1String("S")) {
        UfmdMovimentacaoNFe_Copiar(m, "aidf", *r, "AIDF");
        UfmdMovimentacaoNFe_Copiar(m, "serie", *r, "Série");
    }
    // Position 0 is "[M] Montando". The signal is left on here, so cbSituacaoChange also locks and
    // clears the cancellation reason if the note stood elsewhere.
    cbSituacao->setCurrentIndex(0);
}

void TfmdMovimentacaoNFe::btnTransportadorClick()
{
    buscarTransportador(edtTransportador->text());
}

// Works like buscarPessoa: a known code is taken directly, an unknown one opens the list filtered
// by it, and other text opens the full list. Both queries feed transportadorEscolhido and need the
// same column names.
void TfmdMovimentacaoNFe::buscarTransportador(const QString &digitado)
{
    TConexao &c = *ZQMestre()->Connection();
    qint64 numero = 0;
    const bool porNumero = RegrasEditorNota::NumeroDigitado(digitado, numero);
    if (porNumero) {
        TDataSet q(&c);
        q.SetSQL(RegrasEditorNota::SqlTransportadorPorId());
        q.SetParam(QStringLiteral("id"), numero);
        q.Open();
        if (!q.IsEmpty()) {
            transportadorEscolhido(q);
            return;
        }
    }
    TlstAuxiliar busca(this, c);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Transportadores"));
    busca.zrqAuxiliar->SetSQL(RegrasEditorNota::SqlTransportadores());
    if (porNumero) {
        busca.SetFiltro(QString::number(numero), true);
    }
    TDataSet *r = busca.zrqAuxiliar;
    if (executar(busca) != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
        return;
    }
    transportadorEscolhido(*r);
}

void TfmdMovimentacaoNFe::transportadorEscolhido(const TDataSet &r)
{
    editarCabecalho();
    TDataSet &m = *ZQMestre();
    UfmdMovimentacaoNFe_Copiar(m, "IdTransportador", r, "ID");
    UfmdMovimentacaoNFe_Copiar(m, "transportador", r, "Razão Social");
    UfmdMovimentacaoNFe_Copiar(m, "cpfCnpjTransp", r, "CPF / CNPJ");
    UfmdMovimentacaoNFe_Copiar(m, "rgIeTransp", r, "RG / IE");
    UfmdMovimentacaoNFe_Copiar(m, "UfTransp", r, "UF");
    UfmdMovimentacaoNFe_Copiar(m, "cidadeTransp", r, "Cidade");
    // The header has one address column for the carrier, so three are joined: "Rua A", "Centro"
    // and "10" become "Rua A Centro 10". An empty part still leaves its space.
    m.FieldByName(QStringLiteral("enderecoTransp"))
        ->SetValue(UfmdMovimentacaoNFe_Texto(r, "Logradouro") + QLatin1Char(' ') +
                   UfmdMovimentacaoNFe_Texto(r, "Bairro") + QLatin1Char(' ') +
                   UfmdMovimentacaoNFe_Texto(r, "Número"));
    UfmdMovimentacaoNFe_Copiar(m, "placaVeicTransp", r, "Placa");
    UfmdMovimentacaoNFe_Copiar(m, "ufVeicTrans", r, "UF Veic.");
    UfmdMovimentacaoNFe_Copiar(m, "RNTC", r, "RNTC");
    // The vehicle can differ from the registered one, so the focus goes to the plate for checking.
    edtPlaca->setFocus(Qt::OtherFocusReason);
}

// Fills the note from the access key the user typed or scanned. It applies to an NFe or NFCe that
// is not an exit and is marked as someone else's; on an own document the key is not a source of
// data.
void TfmdMovimentacaoNFe::edtChaveNFeExit()
{
    const QString tp = campo("tpNota");
    if ((tp != QLatin1String("NFe") && tp != QLatin1String("NFCe")) || campo("modoMov") == QLatin1String("S") ||
        BracketCode(cbDocProprio->currentText()) != QLatin1String("N")) {
        return;
    }
    const QString chave = edtChaveNFe->text();
    // The key may be left blank, and leaving an empty field brings no message.
    if (chave.trimmed().isEmpty()) {
        return;
    }
    const RegrasEditorNota::TChaveRecebida k =
        RegrasEditorNota::ConferirChaveRecebida(*ZQMestre()->Connection(), chave);
    // A refused key leaves the header's other columns as they were.
    if (!k.Valida) {
        ShowMessageBox(k.Mensagem, windowTitle(), k.Erro ? MsgFlags::Error : MsgFlags::Information);
        return;
    }
    editarCabecalho();
    TDataSet &m = *ZQMestre();
    m.FieldByName(QStringLiteral("cpfCnpj"))->SetValue(k.Cnpj);
    m.FieldByName(QStringLiteral("especie"))->SetValue(k.Especie);
    m.FieldByName(QStringLiteral("aidf"))->SetValue(k.Aidf);
    m.FieldByName(QStringLiteral("idAidf"))->SetValue(k.IdAidf);
    m.FieldByName(QStringLiteral("serie"))->SetValue(k.Serie);
    m.FieldByName(QStringLiteral("numNF"))->SetValue(k.Numero);
    // The key identifies the issuer by CNPJ but brings no name, so the search opens for the user
    // to choose. The empty text makes it show the list without a number filter.
    if (campo("nomePessoa").isEmpty() && !k.Cnpj.isEmpty()) {
        buscarPessoa(QString());
    }
}

void TfmdMovimentacaoNFe::BtnLocalizarNotaClick()
{
    Guard("BtnLocalizarClick", [this] {
        if (!PodeAgir(BtnLocalizar)) {
            return;
        }
        TlstAuxiliar busca(this, *ZQMestre()->Connection());
        busca.setWindowTitle(QStringLiteral("Busca"));
        busca.zrqAuxiliar->SetSQL(RegrasEditorNota::SqlBuscaItens());
        busca.zrqAuxiliar->SetParam(QStringLiteral("idMovimentacao"),
                                    ZQMestre()->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64());
        TDataSet *r = busca.zrqAuxiliar;
        if (executar(busca) != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
            return;
        }
        TDataSet &i = *ZQDetalhe();
        const QString item = r->FieldByName(QStringLiteral("Item"))->AsString();
        // Compares row by row without moving the dataset's cursor. Rows count from 0 and record
        // numbers from 1, so a match at n = 0 becomes record 1. The grid's current row is set
        // along with it, to keep the two together.
        for (int n = 0; n < i.RecordCount(); ++n) {
            if (i.RowValue(n, i.FieldByName(QStringLiteral("idItem"))).toString().compare(item, Qt::CaseInsensitive) ==
                0) {
                i.SetRecNo(n + 1);
                DBGridEx->setCurrentIndex(DBGridEx->model()->index(n, 0));
                break;
            }
        }
        DBGridEx->setFocus();
    });
}

// The header must pass its rules before it can receive items. The new item's number is set before
// the base's handler runs, because the item editor opens from there.
void TfmdMovimentacaoNFe::BtnAddItemClick()
{
    Guard("BtnAddClick", [this] {
        if (!ValidarNota()) {
            return;
        }
        IdItemAtual = RegrasEditorNota::ProximoItem(*ZQDetalhe());
        TfmdMestreDetalhe::BtnAddClick();
    });
}

// Goes through the items before saving. A missing or refused CFOP, or a tank not chosen, stops the
// save, and the cursor is left on the item at fault. With the items closed there is nothing to
// check.
bool TfmdMovimentacaoNFe::conferirItens()
{
    TDataSet &i = *ZQDetalhe();
    if (!i.Active()) {
        return true;
    }
    const QString tpNota = campo("tpNota");
    const QString uf = campo("uf");
    QStringList semTanque;
    for (i.First(); !i.Eof(); i.Next()) {
        const QString item = i.FieldByName(QStringLiteral("idItem"))->AsString();
        const QString cfop = i.FieldByName(QStringLiteral("codCfop"))->AsString();
        if (cfop.isEmpty()) {
            ShowMessageBox(QStringLiteral("Informe o CFOP do item ") + item, windowTitle(), MsgFlags::Error);
            return false;
        }
        // The check compares the destination's state with the company's, so an item accepted
        // earlier can be refused after the recipient changes.
        const QString erro = RegrasEditorNota::ConferirCfop(tpNota, uf, Empresa.UF, cfop);
        if (!erro.isEmpty()) {
            ShowMessageBox(erro, windowTitle(), MsgFlags::Error);
            return false;
        }
        if (i.FieldByName(QStringLiteral("tipo"))->AsString() == QLatin1String("C")) {
            const int tanque = i.FieldByName(QStringLiteral("idTanque"))->AsInteger();
            // Tank numbers run from 1 to 1000; an item with 0 or 1001 counts as having none.
            if (tanque < 1 || tanque > 1000) {
                // Only a product that has tanks to choose from can be asked for one.
                if (RegrasEditorNota::ProdutoTemTanques(*i.Connection(),
                                                        i.FieldByName(QStringLiteral("idProduto"))->AsInt64())) {
                    ShowMessageBox(QStringLiteral("Selecione o Tanque do item ") + item, windowTitle(),
                                   MsgFlags::Information);
                    return false;
                }
                // These items do not stop the save. They are collected so that one notice at the
                // end names them all, instead of one window for each.
                semTanque << item;
            }
        }
    }
    if (!semTanque.isEmpty()) {
        ShowMessageBox(RegrasEditorNota::AvisoSemTanque(semTanque), windowTitle(), MsgFlags::Information);
    }
    return true;
}

bool TfmdMovimentacaoNFe::conferirParcelas()
{
    // An own NF-e carries its receivables as its duplicates and payments: they add up to the note
    // or the note is not saved (a cancelled one keeps none).
    if (campo("tpNota").toUpper() != QLatin1String("NFE") ||
        BracketCode(cbDocProprio->currentText()) != QLatin1String("S") ||
        BracketCode(cbSituacao->currentText()) == QLatin1String("C")) {
        return true;
    }
    // The check queries the accounts through the connection, so an amount still being edited has
    // to be posted first or the old value would be added up.
    if (zqContas->Active() && zqContas->State() != TDataSetState::dsBrowse) {
        zqContas->Post();
    }
    const QString erro = RegrasTotaisNota::ConferirParcelas(
        *ZQMestre()->Connection(), ZQMestre()->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64(),
        TipoMovimentoAtual != QLatin1String("E"));
    if (erro.isEmpty()) {
        return true;
    }
    ShowMessageBox(erro, windowTitle(), MsgFlags::Information);
    for (int i = 0; i < pgcAbas->count(); ++i) {
        if (pgcAbas->tabText(i) == QLatin1String("Parcelamento")) {
            pgcAbas->setCurrentIndex(i);
        }
    }
    return false;
}

// Saves in three stages: the checks, the test of whether the note can be written, and one write
// with all its effects. The form closes after a successful write; after a refused one it stays
// open with the typed values.
void TfmdMovimentacaoNFe::BtnOkNotaClick()
{
    Guard("BtnOkClick", [this] {
        TDataSet &m = *ZQMestre();
        // The order matters: ValidarNota writes the combos and the header first, and the checks of
        // items and instalments rely on them. The first failure stops the rest, so the user sees
        // one problem at a time.
        if (!ValidarNota() || !conferirItens() || !conferirParcelas()) {
            return;
        }
        // A note that cannot be updated, or a button the user may not use, just closes the form
        // and writes nothing.
        if (!Atualizavel(ZQDetalhe()) || !PodeAgir(BtnOk)) {
            Fechar();
            return;
        }
        // Taking the focus makes the field that still has it write its value, so the snapshot
        // below includes it.
        BtnOk->setFocus(Qt::OtherFocusReason);
        const bool cancelar = BracketCode(cbSituacao->currentText()) == QLatin1String("C");
        const qint64 id = m.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
        // The cancel of the open accounts and the header's post are one write: a refused post
        // leaves the accounts open, and the row keeps what was typed.
        const TDataSet::TSnapshot antes = m.Snapshot();
        const bool gravado = ExecutarGravacao(
            m.Connection(),
            [&] {
                TConexao &c = *m.Connection();
                // An effective entry of a nature that changes products updates their prices.
                if (campo("alteraProduto") == QLatin1String("S") && campo("modoMov") == QLatin1String("E") &&
                    campo("stMov") == QLatin1String("E")) {
                    RegrasEditorNota::AtualizarProdutosEntrada(c, *ZQDetalhe(),
                                                               CfgBool(c, Cfg::InfoGeral_RecalcPrecoVenda),
                                                               CfgBool(c, Cfg::InfoGeral_AlterarPrecoCompra),
                                                               CfgBool(c, Cfg::InfoGeral_ObterImpCompra));
                }
                // A note that was not saved yet has no id and so no accounts to cancel.
                if (cancelar && id > 0) {
                    // Paid accounts are listed and kept; that does not stop the save.
                    CancelarContasPorOrigem(toMovimentacao, true, id);
                }
                // The post comes last, and its result decides the whole write: false undoes the
                // price updates and the cancelled accounts with it.
                return ValidateAndPost(m);
            },
            [&m, &antes] { m.Restore(antes); }, true);
        if (gravado) {
            Fechar();
        }
    });
}

// A reference points to the note by idMovimentacao, so the header is checked and saved first. If
// either step fails, no row is appended.
void TfmdMovimentacaoNFe::btnAddRefClick()
{
    if (!ValidarNota()) {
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
    // The grid's current row decides which reference is edited. Grid rows count from 0 and records
    // from 1, so row 2 is record 3.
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
    // The cursor is moved to the grid's row before the delete, since ConfirmDelete acts on the
    // current record and could otherwise remove a different one.
    if (atual.isValid() && atual.row() + 1 != refs->RecNo()) {
        refs->SetRecNo(atual.row() + 1);
    }
    ConfirmDelete(*refs);
}

// Closes what the form opened. An instalment still in edit is posted, while a half-filled
// reference is discarded.
void TfmdMovimentacaoNFe::FormClose()
{
    // A closed dataset is not in browse state either, so the Active test keeps Post from being
    // called on it.
    if (zqContas && zqContas->State() != TDataSetState::dsBrowse && zqContas->Active()) {
        zqContas->Post();
    }
    if (DM1 && DM1->zqNotasReferenciadas) {
        DM1->zqNotasReferenciadas->Cancel();
        // The references' dataset belongs to the data module and outlives this form. Closing it
        // makes the next FormCreate load it again.
        if (DM1->zqNotasReferenciadas->Active()) {
            DM1->zqNotasReferenciadas->Close();
        }
    }
    TfmdMestreDetalhe::FormClose();
}
