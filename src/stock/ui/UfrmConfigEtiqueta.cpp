/*
 * Edits the label printing settings of one settings group and draws a sample of the labels as they
 * change. The constructor builds the controls with default values, SetConfiguracao chooses the
 * group and loads its stored values, and each change of the type, columns, return or measures
 * redraws the sample. Saving writes the whole set together and closes the window only when that
 * succeeded. SetConfiguracao has to come before saving, because the group starts empty and an
 * empty one is refused.
 */
#include "stock/ui/UfrmConfigEtiqueta.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/SpinEditEx.h"
#include "core/ui/UMDI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {

// The range also limits values set later, as QSpinBox moves them to the nearest bound. A stored
// border of 0 is thus shown as 1 and written as 1 at the next save.
TSpinEditEx *UfrmConfigEtiqueta_Spin(QWidget *pai, const char *nome, int minimo, int maximo, int valor)
{
    auto *s = new TSpinEditEx(pai);
    s->setObjectName(QString::fromLatin1(nome));
    s->setRange(minimo, maximo);
    s->setValue(valor);
    return s;
}

// The key of the settings catalogue, in the window's group.
TCfgChave UfrmConfigEtiqueta_Chave(const Cfg::TConfigEntry &entrada, const QString &grupo)
{
    TCfgChave c(entrada);
    // Only the group changes, and only in the copy, so the same catalogue entry serves any group.
    c.grupo = grupo;
    return c;
}

} // namespace

TfrmConfigEtiqueta::TfrmConfigEtiqueta(TConexao *conexao) : m_conexao(conexao)
{
    setWindowTitle(QStringLiteral("Configuração de Etiqueta"));
    auto *conteudo = new QWidget(this);
    auto *grade = new QGridLayout(conteudo);
    int linha = 0;
    // Places a label and its control as a pair, three pairs to a row: pair 2 takes grid columns 4
    // and 5. The row counter is captured by reference, so each increment below moves the next
    // pairs down.
    const auto campo = [&](const QString &rotulo, QWidget *controle, int coluna) {
        auto *l = new QLabel(rotulo, conteudo);
        l->setBuddy(controle);
        grade->addWidget(l, linha, coluna * 2);
        grade->addWidget(controle, linha, coluna * 2 + 1);
    };

    cbPorta = new QComboBox(conteudo);
    cbPorta->setObjectName(QStringLiteral("cbPorta"));
    // Editable, so a port outside the list can be typed; the text is what gets stored, not the
    // position.
    cbPorta->setEditable(true);
    // Character devices of parallel, USB and serial printers, and a print queue named ARGOX.
    cbPorta->addItems({QStringLiteral("/dev/lp0"), QStringLiteral("/dev/lp1"), QStringLiteral("/dev/ttyS0"),
                       QStringLiteral("/dev/ttyS1"), QStringLiteral("/dev/ttyS2"), QStringLiteral("ARGOX")});
    cbPorta->setCurrentIndex(-1);
    cbModelo = new QComboBox(conteudo);
    cbModelo->setObjectName(QStringLiteral("cbModelo"));
    // The position in this list is the stored value, as it is for the DPI list below: etqPPlb is
    // 2. Inserting or reordering entries would change the meaning of settings already saved, so
    // new ones belong at the end.
    cbModelo->addItems({QStringLiteral("etqNenhuma"), QStringLiteral("etqPpla"), QStringLiteral("etqPPlb"),
                        QStringLiteral("etqZPLII"), QStringLiteral("etqEpl2"), QStringLiteral("ELGIN"),
                        QStringLiteral("BEMATECH")});
    cbModelo->setCurrentIndex(2);
    cbDPI = new QComboBox(conteudo);
    cbDPI->setObjectName(QStringLiteral("cbDPI"));
    cbDPI->addItems({QStringLiteral("dpi203"), QStringLiteral("dpi300"), QStringLiteral("dpi600")});
    cbDPI->setCurrentIndex(0);
    campo(QStringLiteral("Porta"), cbPorta, 0);
    campo(QStringLiteral("Modelo"), cbModelo, 1);
    campo(QStringLiteral("DPI"), cbDPI, 2);
    ++linha;

    cbTipo = new TComboBoxEx2(conteudo);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    // Stored by the code in brackets, unlike the model and the DPI, so the order of these entries
    // may change but their codes may not.
    cbTipo->SetItems({QStringLiteral("[1] Simples"), QStringLiteral("[2] Roupa"),
                      QStringLiteral("[3] Fabricação Roupa"), QStringLiteral("[4] Fabricação Simples")});
    cbTipo->setCurrentIndex(-1);
    cbQtdeColunas = new TComboBoxEx2(conteudo);
    cbQtdeColunas->setObjectName(QStringLiteral("cbQtdeColunas"));
    cbQtdeColunas->SetItems(
        {QStringLiteral("[1] Uma coluna"), QStringLiteral("[2] Duas colunas"), QStringLiteral("[3] Três colunas")});
    cbQtdeColunas->setCurrentIndex(1);
    cbRetorno = new TComboBoxEx2(conteudo);
    cbRetorno->setObjectName(QStringLiteral("cbRetorno"));
    cbRetorno->SetItems({QStringLiteral("[0] Sem"), QStringLiteral("[1] On"), QStringLiteral("[2] Off")});
    cbRetorno->setCurrentIndex(0);
    campo(QStringLiteral("Tipo:"), cbTipo, 0);
    campo(QStringLiteral("Q. Colunas"), cbQtdeColunas, 1);
    campo(QStringLiteral("Retorno"), cbRetorno, 2);
    ++linha;

    seAvanco = UfrmConfigEtiqueta_Spin(conteudo, "seAvanco", 1, 9999, 1);
    seTemp = UfrmConfigEtiqueta_Spin(conteudo, "seTemp", 5, 20, 10);
    cbInverter = new QCheckBox(QStringLiteral("Inverter"), conteudo);
    cbInverter->setObjectName(QStringLiteral("cbInverter"));
    campo(QStringLiteral("Avanço"), seAvanco, 0);
    campo(QStringLiteral("Temperatura"), seTemp, 1);
    // The box carries its own text, so it goes straight into the control column of the third pair,
    // without a label.
    grade->addWidget(cbInverter, linha, 5);
    ++linha;

    seBorda = UfrmConfigEtiqueta_Spin(conteudo, "seBorda", 1, 10, 1);
    seIntervalo = UfrmConfigEtiqueta_Spin(conteudo, "seIntervalo", 1, 10, 3);
    seLargura = UfrmConfigEtiqueta_Spin(conteudo, "seLargura", 10, 100, 30);
    campo(QStringLiteral("Borda"), seBorda, 0);
    campo(QStringLiteral("Intervalo"), seIntervalo, 1);
    campo(QStringLiteral("Largura"), seLargura, 2);
    ++linha;
    seAltura = UfrmConfigEtiqueta_Spin(conteudo, "seAltura", 10, 100, 20);
    seMargemSuperior = UfrmConfigEtiqueta_Spin(conteudo, "seMargemSuperior", 1, 100, 1);
    seMargemEsquerda = UfrmConfigEtiqueta_Spin(conteudo, "seMargemEsquerda", 1, 10, 1);
    campo(QStringLiteral("Altura"), seAltura, 0);
    campo(QStringLiteral("Mrg. Superior"), seMargemSuperior, 1);
    campo(QStringLiteral("Mrg. Esquerda"), seMargemEsquerda, 2);
    ++linha;

    // The liner: a panel at its computed size holding the sample labels.
    auto *rolagem = new QScrollArea(conteudo);
    rolagem->setObjectName(QStringLiteral("sbPapel"));
    auto *fundo = new QWidget(rolagem);
    pPapel = new QFrame(fundo);
    pPapel->setObjectName(QStringLiteral("pPapel"));
    pPapel->setAutoFillBackground(true);
    pPapel->setStyleSheet(QStringLiteral("QFrame#pPapel { background: white; border: 1px solid gray; }"));
    // Three samples always exist, one for each possible column; DesenharExemplo places them and
    // hides those not in use.
    for (int i = 0; i < 3; ++i) {
        shpEtiqueta[i] = new QFrame(pPapel);
        shpEtiqueta[i]->setObjectName(QStringLiteral("shpEtiqueta%1").arg(i + 1));
        shpEtiqueta[i]->setFrameShape(QFrame::Box);
        lblExemplo[i] = new QLabel(QStringLiteral("EXEMPLO"), shpEtiqueta[i]);
        lblExemplo[i]->setObjectName(QStringLiteral("lblExemplo%1").arg(i + 1));
        // The text is in no layout, so its size must be set here, or it could be cut off.
        lblExemplo[i]->adjustSize();
    }
    // Large enough for the biggest liner the ranges allow: 2 * 10 + 3 * 100 + 2 * 10 = 340 wide
    // and 100 + 10 = 110 high.
    fundo->setMinimumSize(400, 140);
    rolagem->setWidget(fundo);
    grade->addWidget(rolagem, linha, 0, 1, 6);
    ++linha;

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("Ok e Sair"), conteudo);
    btnOk->setObjectName(QStringLiteral("BtnOk"));
    btnSair = new QPushButton(QStringLiteral("Sair"), conteudo);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    botoes->addWidget(btnOk);
    botoes->addWidget(btnSair);
    grade->addLayout(botoes, linha, 0, 1, 6);
    m_layout->addWidget(conteudo);

    connect(btnOk, &QPushButton::clicked, this, &TfrmConfigEtiqueta::BtnOkClick);
    connect(btnSair, &QPushButton::clicked, this, &TfrmConfigEtiqueta::btnSairClick);
    // Connected only now that all the controls exist. Earlier, setting a default value would have
    // run DesenharExemplo on sample frames not yet created.
    const auto redesenhar = [this] {
        Guard("DesenharExemplo", [this] {
            DesenharExemplo();
            AjustarInverter();
        });
    };
    // The port, the model and the DPI are left out, since neither the sample nor the invert box
    // depends on them.
    for (QComboBox *c : {static_cast<QComboBox *>(cbQtdeColunas), static_cast<QComboBox *>(cbTipo),
                         static_cast<QComboBox *>(cbRetorno)}) {
        connect(c, &QComboBox::currentIndexChanged, this, redesenhar);
    }
    for (TSpinEditEx *s :
         {seAvanco, seTemp, seBorda, seIntervalo, seLargura, seAltura, seMargemSuperior, seMargemEsquerda}) {
        connect(s, &QSpinBox::valueChanged, this, redesenhar);
    }
    // The defaults were set before the signals were connected, so the first drawing has to be
    // asked for.
    DesenharExemplo();
    AjustarInverter();
}

// Looked up at each call, so the shared connection may appear after the window was built. The
// result can be null, and callers test it before use.
TConexao *TfrmConfigEtiqueta::conexao() const
{
    return m_conexao ? m_conexao : ConexaoCompartilhada();
}

// Loads the stored values of the group and makes it the one that saving writes to. The group is
// set first because the key function below reads it on each call.
void TfrmConfigEtiqueta::SetConfiguracao(const QString &Grupo, int qtdeColunas)
{
    FGrupo = Grupo;
    TConexao *c = conexao();
    if (!c) {
        throw Exception(QStringLiteral("TfrmConfigEtiqueta.SetConfiguracao: \rSem conexão com o banco de dados."));
    }
    const auto chave = [this](const Cfg::TConfigEntry &e) { return UfrmConfigEtiqueta_Chave(e, FGrupo); };
    // With -1 the column count is read from the settings and the user may change it. Any other
    // number fixes the count and locks the list, yet saving still writes that count to the group.
    if (qtdeColunas == -1) {
        cbQtdeColunas->SetIndexByCode(CfgCode(*c, chave(Cfg::Etiqueta_qtdeColunas)), 0);
        cbQtdeColunas->setEnabled(true);
    } else {
        cbQtdeColunas->SetIndexByCode(QString::number(qtdeColunas), 0);
        cbQtdeColunas->setEnabled(false);
    }
    cbTipo->SetIndexByCode(CfgCode(*c, chave(Cfg::Etiqueta_tipo)), 0);
    cbRetorno->SetIndexByCode(CfgCode(*c, chave(Cfg::Etiqueta_retorno)), 0);
    cbPorta->setEditText(CfgText(*c, chave(Cfg::Etiqueta_porta)));
    // An index outside the list clears the selection instead of pointing at nothing: the model has
    // entries 0 to 6, so a stored 7 becomes -1.
    const auto indice = [](QComboBox *cb, int i) { cb->setCurrentIndex(i >= 0 && i < cb->count() ? i : -1); };
    indice(cbModelo, CfgInt(*c, chave(Cfg::Etiqueta_modelo)));
    indice(cbDPI, CfgInt(*c, chave(Cfg::Etiqueta_dpi)));
    seAvanco->setValue(CfgInt(*c, chave(Cfg::Etiqueta_avanco)));
    seTemp->setValue(CfgInt(*c, chave(Cfg::Etiqueta_temperatura)));
    seBorda->setValue(CfgInt(*c, chave(Cfg::Etiqueta_borda)));
    seIntervalo->setValue(CfgInt(*c, chave(Cfg::Etiqueta_intervalo)));
    seLargura->setValue(CfgInt(*c, chave(Cfg::Etiqueta_largura)));
    seAltura->setValue(CfgInt(*c, chave(Cfg::Etiqueta_altura)));
    seMargemSuperior->setValue(CfgInt(*c, chave(Cfg::Etiqueta_margemSuperior)));
    seMargemEsquerda->setValue(CfgInt(*c, chave(Cfg::Etiqueta_margemEsquerda)));
    // Must follow the type, the columns and the measures. Each change of those runs
    // AjustarInverter, which would clear the box while the old type or column count was still
    // showing.
    cbInverter->setChecked(CfgBool(*c, chave(Cfg::Etiqueta_inverter)));
    // A loaded value equal to the one already shown emits no signal, so both updates are run here
    // whatever changed.
    DesenharExemplo();
    AjustarInverter();
}

// Needs a connection and a group, both checked by BtnOkClick. It opens no transaction of its own
// and relies on the one around it to keep the keys together.
void TfrmConfigEtiqueta::gravar()
{
    TConexao &c = *conexao();
    const auto chave = [this](const Cfg::TConfigEntry &e) { return UfrmConfigEtiqueta_Chave(e, FGrupo); };
    // Turns the code of the chosen entry into a number, with -1 for no selection or for a code
    // that is not a number. The code for "[3] Três colunas" is 3, although its index is 2.
    const auto codigo = [](const TComboBoxEx2 *cb) {
        bool ok = false;
        const int v = cb->currentIndex() < 0 ? -1 : cb->GetCode().toInt(&ok);
        return ok ? v : -1;
    };
    SetCfgText(c, chave(Cfg::Etiqueta_porta), cbPorta->currentText());
    SetCfgInt(c, chave(Cfg::Etiqueta_modelo), cbModelo->currentIndex());
    SetCfgInt(c, chave(Cfg::Etiqueta_dpi), cbDPI->currentIndex());
    SetCfgInt(c, chave(Cfg::Etiqueta_tipo), codigo(cbTipo));
    SetCfgInt(c, chave(Cfg::Etiqueta_qtdeColunas), codigo(cbQtdeColunas));
    SetCfgInt(c, chave(Cfg::Etiqueta_retorno), codigo(cbRetorno));
    SetCfgInt(c, chave(Cfg::Etiqueta_avanco), seAvanco->value());
    SetCfgBool(c, chave(Cfg::Etiqueta_inverter), cbInverter->isChecked());
    SetCfgInt(c, chave(Cfg::Etiqueta_temperatura), seTemp->value());
    SetCfgInt(c, chave(Cfg::Etiqueta_borda), seBorda->value());
    SetCfgInt(c, chave(Cfg::Etiqueta_intervalo), seIntervalo->value());
    SetCfgInt(c, chave(Cfg::Etiqueta_largura), seLargura->value());
    SetCfgInt(c, chave(Cfg::Etiqueta_altura), seAltura->value());
    SetCfgInt(c, chave(Cfg::Etiqueta_margemSuperior), seMargemSuperior->value());
    SetCfgInt(c, chave(Cfg::Etiqueta_margemEsquerda), seMargemEsquerda->value());
}

void TfrmConfigEtiqueta::BtnOkClick()
{
    // Held outside the guarded part and false until the write reports success, so a failed check
    // or write leaves the window open with the user's values.
    bool gravado = false;
    Guard("BtnOkClick", [this, &gravado] {
        if (!conexao()) {
            throw Exception(QStringLiteral("Sem conexão com o banco de dados."));
        }
        if (FGrupo.isEmpty()) {
            throw Exception(QStringLiteral("Grupo de configuração não informado."));
        }
        // Every key in one write: a key that fails undoes the ones before it.
        gravado = ExecutarGravacao(
            conexao(),
            [this] {
                gravar();
                return true;
            },
            {}, true);
    });
    if (gravado) {
        Fechar();
    }
}

void TfrmConfigEtiqueta::btnSairClick()
{
    Fechar();
}

// Draws the liner with one pixel per unit of measure. With the defaults of two columns, border 1,
// width 30, gap 3 and height 20, it is 2 + 60 + 3 = 65 wide and 20 + 10 = 30 high, with labels
// starting at 1 and 34.
void TfrmConfigEtiqueta::DesenharExemplo()
{
    bool ok = false;
    int n = cbQtdeColunas->currentIndex() < 0 ? 1 : cbQtdeColunas->GetCode().toInt(&ok);
    // Without a selection the conversion never runs and the flag stays false, so the sample falls
    // back to one column. The upper limit below matches the three frames that exist.
    if (!ok || n < 1) {
        n = 1;
    }
    n = qMin(n, 3);
    const int borda = seBorda->value();
    const int largura = seLargura->value();
    const int altura = seAltura->value();
    const int intervalo = seIntervalo->value();
    pPapel->setGeometry(pPapel->x(), pPapel->y(), 2 * borda + n * largura + (n - 1) * intervalo, altura + 10);
    int esquerda = borda;
    for (int i = 0; i < 3; ++i) {
        // The top of 5 is half of the 10 added to the liner's height, which centres the label.
        // Frames beyond the column count are positioned too, but hidden.
        shpEtiqueta[i]->setGeometry(esquerda, 5, largura, altura);
        lblExemplo[i]->move(seMargemEsquerda->value(), seMargemSuperior->value());
        shpEtiqueta[i]->setVisible(i < n);
        esquerda += largura + intervalo;
    }
}

// Offers inversion for types 2 and 3 with three columns. Type 2 with two columns hides the box, as
// does a missing selection in either list.
void TfrmConfigEtiqueta::AjustarInverter()
{
    bool okTipo = false;
    bool okCol = false;
    const int tipo = cbTipo->currentIndex() < 0 ? -1 : cbTipo->GetCode().toInt(&okTipo);
    const int colunas = cbQtdeColunas->currentIndex() < 0 ? -1 : cbQtdeColunas->GetCode().toInt(&okCol);
    const bool visivel = okTipo && okCol && (tipo == 2 || tipo == 3) && colunas == 3;
    cbInverter->setVisible(visivel);
    if (!visivel) {
        // A hidden box must not stay checked, because saving reads it regardless of visibility. A
        // stored true is dropped in the same way when the loaded type or column count does not
        // allow it.
        cbInverter->setChecked(false);
    }
}
