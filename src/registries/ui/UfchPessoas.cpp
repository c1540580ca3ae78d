/*
 * Builds and runs the person record screen: the role boxes, the main fields, tabs that appear
 * according to the roles, and the notes. Most controls are bound straight to the row, but the
 * combo boxes are not: CarregarCombos sets them from the row and Validar writes their codes back.
 * FormCreate prepares lists, credits and document mask, FormShow then settles tabs and totals, and
 * NovoRegistro repeats that work for a row appended while the screen is open. The postal code
 * lookup and the city and country searches write address codes and names together through Gravar,
 * and they need the row in edit or insert.
 */
#include "registries/ui/UfchPessoas.h"

#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBDateEditEx.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DBRadioGroupEx.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBDateEditEx.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DBRadioGroupEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "registries/UConsultaCEP.h"
#include "registries/ui/UfchControles.h"
#include "shell/UUserControl.h"
#include "shell/ui/UUCControls.h"

#include <QApplication>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

// A data-aware edit with the person screen's habits: an input mask whose literal characters
// stay out of the field (the CPF or CNPJ) or go with it (the plate), digits alone from the
// keyboard (the number), and a handler that runs once leaving the edit has written the field.
class UfchPessoas_Editor : public TDBEditEx
{
public:
    using TDBEditEx::TDBEditEx;

    bool SoDigitos = false;
    bool LiteraisNoCampo = false;
    std::function<void()> AoSair;

    // A new mask shows the field's value again through it.
    void SetMascara(const QString &mascara)
    {
        // Returning early also protects text being typed, because the steps below replace the
        // edit's content with the field's value.
        if (inputMask() == mascara) {
            return;
        }
        setInputMask(mascara);
        // The text is taken from the field and not from the edit, so the old mask's literals are
        // not carried into the new one.
        const QVariant v = Field() ? Field()->value() : QVariant();
        setText(v.isNull() ? QString() : v.toString());
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString t = event->text();
        // Backspace, arrows and similar keys give no printable text, so they get past the digit
        // filter and keep working.
        const bool imprime = !t.isEmpty() && t.at(0).isPrint();
        // Ctrl combinations are let through so that shortcuts such as copy still reach the edit.
        if (SoDigitos && imprime && !(event->modifiers() & Qt::ControlModifier) &&
            !(t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9'))) {
            // Accepting the event ends it here; an ignored key would be passed on to the parent
            // widget.
            event->accept();
            return;
        }
        TDBEditEx::keyPressEvent(event);
    }

    void LeavingControl() override
    {
        // The base class writes the field only when there is no mask. With one, this method does
        // the writing itself, because the text then carries the mask's literals.
        if (inputMask().isEmpty()) {
            TDBEditEx::LeavingControl();
        } else if (Field() && Field()->isEditing() && !Field()->isReadOnly()) {
            // With a mask set, text() drops the blanks but keeps the literals, so an untouched CPF
            // reads "..-". Stripping them is what shows whether anything was typed at all.
            QString bruto = text();
            for (const QChar literal : {QLatin1Char('.'), QLatin1Char('/'), QLatin1Char('-'), QLatin1Char(' ')}) {
                bruto.remove(literal);
            }
            QString valor = LiteraisNoCampo ? text().trimmed() : bruto;
            try {
                // The empty test uses the stripped text even when literals are stored: an
                // untouched plate would otherwise be saved as "-" instead of null. For filled
                // edits, "111.222.333-44" is stored as "11122233344", while the plate "ABC-1234"
                // keeps its hyphen.
                Field()->setValue(bruto.isEmpty() ? QVariant() : QVariant(valor.toUpper()));
            } catch (...) {
                // A field that refuses the text keeps its value; the checks report it.
            }
        }
        // Runs even when nothing was written, for instance with the row not in edit, so a handler
        // has to check the row's state itself, as dbeCEPExit does.
        if (AoSair) {
            AoSair();
        }
    }
};

namespace {

// The input masks of the document: a CPF of digits, a CNPJ whose first twelve positions may
// be letters (the alphanumeric CNPJ); the stored value is the bare characters.
const QString UfchPessoas_MascaraCPF = QStringLiteral("999.999.999-99;_");
// In a Qt mask `>` upper-cases what follows, N takes a letter or a digit and 9 only a digit, so
// the last two positions stay numeric. The character after the semicolon is shown in the empty
// positions.
const QString UfchPessoas_MascaraCNPJ = QStringLiteral(">NN.NNN.NNN/NNNN-99;_");
const QString UfchPessoas_MascaraPlaca = QStringLiteral(">AAA-9999;_");

TDataSet *UfchPessoas_Query()
{
    return DM1 ? DM1->zqPessoas : nullptr;
}

// The code of the shown item: empty when none is shown or the item has none.
QString UfchPessoas_Codigo(const TComboBoxEx2 *cb)
{
    return cb->currentIndex() < 0 ? QString() : BracketCode(cb->currentText()).trimmed();
}

// `padrao` is a position in the list, not a code: 0 shows the first item and -1 leaves the box
// with nothing selected. An empty `valor` goes straight to it; any other is looked up among the
// items' bracketed codes.
void UfchPessoas_Itens(TComboBoxEx2 *cb, const QStringList &itens, const QString &valor, int padrao)
{
    cb->SetItems(itens);
    cb->SetItemIndex(valor.isEmpty() ? padrao : IndexOfBracketCode(itens, valor, padrao, false));
}

} // namespace

void RegistrarDireitosPessoas()
{
    // The first text of each pair is the control's object name. Montar gives the tabs and Button1
    // these same names and Button1Click asks for its right by that name, so a rename has to be
    // made in both places.
    const char *const direitos[][2] = {{"BtnOk", "Salvar"},
                                       {"Button1", "Atualizar Endereço"},
                                       {"tsCreditos", "Créditos"},
                                       {"tsFuncionario", "Funcionário"}};
    for (const auto &d : direitos) {
        TUserControl::RegistrarDireitoExtra({QStringLiteral("fchPessoas"), QString::fromLatin1(d[0]),
                                             QString::fromUtf8(d[1]), QStringLiteral("Pessoas")});
    }
}

TfchPessoas::TfchPessoas()
    : TfchCatalogo(QStringLiteral("Ficha de Pessoas"), UfchPessoas_Query(), QStringLiteral("idPessoa"))
{
    // Has to come first: the buttons connected below are created in it.
    Montar();
    connect(Button1, &QPushButton::clicked, this, &TfchPessoas::Button1Click);
    connect(btnCidade, &QPushButton::clicked, this, &TfchPessoas::btnCidadeClick);
    connect(btnPais, &QPushButton::clicked, this, &TfchPessoas::btnPaisClick);
}

TfchPessoas::~TfchPessoas() = default;

// Creates, names and binds every control once. It loads no data: the combo lists come from
// CarregarCombos, the credit rows from AbrirCreditos and the totals from AtualizarSaldos, so all
// three can run again for another row.
void TfchPessoas::Montar()
{
    TDataSet *q = ZQMestre();
    // Being generic, it returns the control in its own type, so one line can create, bind and
    // store a TDBCheckBoxEx or a UfchPessoas_Editor without a cast.
    const auto ligar = [q](auto *controle, const char *campo) {
        controle->SetField(DataSetFieldBinding(q, QString::fromLatin1(campo)));
        return controle;
    };
    const auto edit = [&](QWidget *pai, const char *nome, const char *campo, int tamanho = 0) {
        auto *e = new TDBEditEx(pai);
        e->setObjectName(QString::fromLatin1(nome));
        if (tamanho > 0) {
            e->setMaxLength(tamanho);
        }
        return ligar(e, campo);
    };
    const auto editor = [&](QWidget *pai, const char *nome, const char *campo, int tamanho = 0) {
        auto *e = new UfchPessoas_Editor(pai);
        e->setObjectName(QString::fromLatin1(nome));
        if (tamanho > 0) {
            e->setMaxLength(tamanho);
        }
        return ligar(e, campo);
    };
    const auto marca = [&](QWidget *pai, const char *nome, const QString &caption, const char *campo) {
        // These fields hold the letters "S" and "N"; Validar and the SQL of the lists compare
        // against "S".
        auto *c = new TDBCheckBoxEx(caption, QStringLiteral("S"), QStringLiteral("N"), pai);
        c->setObjectName(QString::fromLatin1(nome));
        return ligar(c, campo);
    };
    const auto combo = [](QWidget *pai, const char *nome) {
        auto *c = new TComboBoxEx2(pai);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    const auto data = [&](QWidget *pai, const char *nome, const char *campo) {
        auto *d = new TDBDateEditEx(pai);
        d->setObjectName(QString::fromLatin1(nome));
        return ligar(d, campo);
    };
    const auto opcoes = [&](QWidget *pai, const char *nome, const char *campo,
                            std::initializer_list<std::pair<const char *, const char *>> itens) {
        auto *g = new TDBRadioGroupEx(pai);
        g->setObjectName(QString::fromLatin1(nome));
        for (const auto &i : itens) {
            g->AddItem(QString::fromUtf8(i.first), QString::fromLatin1(i.second));
        }
        return ligar(g, campo);
    };
    const auto botao = [](QWidget *pai, const char *nome, const QString &caption) {
        auto *b = new QPushButton(caption, pai);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };

    // Created without a parent because the scroll area takes ownership of it in setWidget, near
    // the end.
    auto *conteudo = new QWidget;
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);

    // The roles.
    auto *gbGrupo = new QGroupBox(QStringLiteral("Grupo"), conteudo);
    gbGrupo->setObjectName(QStringLiteral("gbGrupo"));
    auto *hg = new QHBoxLayout(gbGrupo);
    dbcbCliente = marca(gbGrupo, "dbcbCliente", QStringLiteral("Cliente"), "tpCliente");
    dbcbFornecedor = marca(gbGrupo, "dbcbFornecedor", QStringLiteral("Fornecedor"), "tpFornecedor");
    dbcbTransportador = marca(gbGrupo, "dbcbTransportador", QStringLiteral("Transportador"), "tpTransportador");
    dbcbFuncionario = marca(gbGrupo, "dbcbFuncionario", QStringLiteral("Funcionário"), "tpFuncionario");
    dbcbCredenciada = marca(gbGrupo, "dbcbCredenciada", QStringLiteral("Contador/Credenciado"), "tpCredenciada");
    dbcbFinanceira = marca(gbGrupo, "dbcbFinanceira", QStringLiteral("Financeira"), "tpFinanceira");
    for (TDBCheckBoxEx *c :
         {dbcbCliente, dbcbFornecedor, dbcbTransportador, dbcbFuncionario, dbcbCredenciada, dbcbFinanceira}) {
        hg->addWidget(c);
        // Alterado comes after the field is written and only for a change by the user, so loading
        // a row does not run this. The tabs are settled by FormShow and NovoRegistro in that case.
        connect(c, &TDBCheckBoxEx::Alterado, this, [this] { Guard("AjustarAbas", [this] { AjustarAbas(true); }); });
    }
    hg->addStretch(1);
    v->addWidget(gbGrupo);

    // The main fields.
    auto *principal = new QWidget(conteudo);
    // The helper holds only pointers and a position, so it can be a local; the widgets it lays out
    // belong to their Qt parents and outlive it.
    TGradeFicha g(principal);
    cbStatus = combo(principal, "cbStatus");
    g.Add(QStringLiteral("Status"), cbStatus);
    dbrgTipo = opcoes(principal, "dbrgTipo", "tipo", {{"Física", "F"}, {"Jurídica", "J"}});
    dbrgTipo->setTitle(QString());
    g.Add(QStringLiteral("Tipo de Pessoa"), dbrgTipo);
    connect(dbrgTipo, &TRadioGroupEx::ItemClicked, this,
            [this] { Guard("dbrgTipoChange", [this] { dbrgTipoChange(); }); });
    dbeCpfCnpj = editor(principal, "dbeCpfCnpj", "cpfCnpj");
    g.Add(QStringLiteral("CPF / CNPJ"), dbeCpfCnpj);
    dbeRgIe = edit(principal, "dbeRgIe", "rgIe");
    g.Add(QStringLiteral("RG / IE"), dbeRgIe);
    dbeRazaoSocial = edit(principal, "dbeRazaoSocial", "razaoSocial");
    g.Add(QStringLiteral("Razão Social"), dbeRazaoSocial, 2);
    dbeNomeFantasia = edit(principal, "dbeNomeFantasia", "nomeFantasia");
    g.Add(QStringLiteral("Nome Fantasia"), dbeNomeFantasia, 2);
    dbeTel = edit(principal, "dbeTel", "tel");
    g.Add(QStringLiteral("Fone"), dbeTel);
    dbeCel = edit(principal, "dbeCel", "cel");
    g.Add(QStringLiteral("Celular"), dbeCel);
    dbeCEP = editor(principal, "dbeCEP", "cep");
    // The CEP edit has no mask, so the base class writes the field first and dbeCEPExit then reads
    // the new value from the row.
    dbeCEP->AoSair = [this] { dbeCEPExit(); };
    Button1 = botao(principal, "Button1", QStringLiteral("Atualizar Endereço"));
    g.Add(QStringLiteral("CEP"), g.ComBotao(dbeCEP, Button1), 2);
    dbePais = edit(principal, "dbePais", "pais");
    // Country, state and city are shown as names, but codPais and codCidade are stored beside
    // them. They are read-only so that only the searches and the CEP lookup, which write code and
    // name together, can change them.
    dbePais->SetReadOnlyEx(true);
    btnPais = botao(principal, "btnPais", QStringLiteral("..."));
    g.Add(QStringLiteral("País"), g.ComBotao(dbePais, btnPais));
    dbeUF = edit(principal, "dbeUF", "uf");
    dbeUF->SetReadOnlyEx(true);
    g.Add(QStringLiteral("UF"), dbeUF);
    dbeCidade = edit(principal, "dbeCidade", "cidade");
    dbeCidade->SetReadOnlyEx(true);
    btnCidade = botao(principal, "btnCidade", QStringLiteral("..."));
    g.Add(QStringLiteral("Cidade"), g.ComBotao(dbeCidade, btnCidade), 2);
    dbeBairro = edit(principal, "dbeBairro", "bairro");
    g.Add(QStringLiteral("Bairro"), dbeBairro);
    dbeLogradouro = edit(principal, "dbeLogradouro", "logradouro");
    g.Add(QStringLiteral("Logradouro"), dbeLogradouro, 2);
    dbeNumero = editor(principal, "dbeNumero", "numero");
    dbeNumero->SoDigitos = true;
    g.Add(QStringLiteral("Número"), dbeNumero);
    dbeComplemento = edit(principal, "dbeComplemento", "complemento");
    g.Add(QStringLiteral("Complemento"), dbeComplemento, 2);
    dbeEmail = edit(principal, "dbeEmail", "email");
    EditEx_KeepTypedCase(dbeEmail);
    g.Add(QStringLiteral("E-Mail"), dbeEmail, 2);
    v->addWidget(principal);

    // The tabs.
    pcPessoa = new QTabWidget(conteudo);
    pcPessoa->setObjectName(QStringLiteral("pcPessoa"));
    // The pages need no parent here because addTab takes them over. The names of tsFuncionario and
    // tsCreditos must match those in RegistrarDireitosPessoas.
    tsCliente = new QWidget;
    tsCliente->setObjectName(QStringLiteral("tsCliente"));
    tsTransportador = new QWidget;
    tsTransportador->setObjectName(QStringLiteral("tsTransportador"));
    tsFuncionario = new QWidget;
    tsFuncionario->setObjectName(QStringLiteral("tsFuncionario"));
    tsCreditos = new QWidget;
    tsCreditos->setObjectName(QStringLiteral("tsCreditos"));
    pcPessoa->addTab(tsCliente, QStringLiteral("Cliente"));
    pcPessoa->addTab(tsTransportador, QStringLiteral("Transportador"));
    pcPessoa->addTab(tsFuncionario, QStringLiteral("Funcionário"));
    pcPessoa->addTab(tsCreditos, QStringLiteral("Créditos"));
    v->addWidget(pcPessoa, 1);

    {
        TGradeFicha c(tsCliente);
        dbeSuframa = edit(tsCliente, "dbeSuframa", "suframa");
        c.Add(QStringLiteral("SUFRAMA"), dbeSuframa);
        dbeLimiteCredito = edit(tsCliente, "dbeLimiteCredito", "limiteCredito");
        c.Add(QStringLiteral("Limite Crédito"), dbeLimiteCredito);
        cbClassificacao = combo(tsCliente, "cbClassificacao");
        c.Add(QStringLiteral("Classificação"), cbClassificacao);
        cbContador = combo(tsCliente, "cbContador");
        c.Add(QStringLiteral("Contador / Credenciado"), cbContador);
        dbeProfissao = edit(tsCliente, "dbeProfissao", "profissao");
        c.Add(QStringLiteral("Profissão"), dbeProfissao);
        dbeNomeMae = edit(tsCliente, "dbeNomeMae", "nomeMae");
        c.Add(QStringLiteral("Mãe"), dbeNomeMae);
        dbdtNascimento = data(tsCliente, "dbdtNascimento", "dtNascimento");
        c.Add(QStringLiteral("Dt. Nascimento"), dbdtNascimento);
        cbEstadoCivil = combo(tsCliente, "cbEstadoCivil");
        c.Add(QStringLiteral("Estado Civil"), cbEstadoCivil);
        cbDiaVencimento = combo(tsCliente, "cbDiaVencimento");
        c.Add(QStringLiteral("DiaVencimento"), cbDiaVencimento);
        cbPlanoVenda = combo(tsCliente, "cbPlanoVenda");
        c.Add(QStringLiteral("Plano de Venda Padrão"), cbPlanoVenda);
        // Caption and edit share one widget so that FormCreate can hide both with a single call;
        // the grid's own caption is therefore left empty. lcComissaoVenda is built the same way.
        lcPontos = new QWidget(tsCliente);
        lcPontos->setObjectName(QStringLiteral("lcPontos"));
        {
            auto *lp = new QVBoxLayout(lcPontos);
            lp->setContentsMargins(0, 0, 0, 0);
            lp->addWidget(new QLabel(QStringLiteral("Pontos por Valor Pago"), lcPontos));
            dbePontosPorValorPago = edit(lcPontos, "dbePontosPorValorPago", "PontosPorValorPago");
            lp->addWidget(dbePontosPorValorPago);
        }
        c.Add(QString(), lcPontos);
        c.NovaLinha();

        // A grid within the grid: everything for monthly customers sits in this one widget, which
        // dbrgMensalistaChange shows or hides as a block. It spans all four columns, hence the new
        // row just before it.
        lcMensalista = new QWidget(tsCliente);
        lcMensalista->setObjectName(QStringLiteral("lcMensalista"));
        TGradeFicha m(lcMensalista);
        cbFaixaPreco = combo(lcMensalista, "cbFaixaPreco");
        m.Add(QStringLiteral("Faixa de Preço"), cbFaixaPreco);
        dbeContratoNumero = edit(lcMensalista, "dbeContratoNumero", "contratoNumero");
        m.Add(QStringLiteral("Contrato"), dbeContratoNumero);
        dbeContratoValor = edit(lcMensalista, "dbeContratoValor", "contratoValor");
        m.Add(QStringLiteral("Valor Contrato"), dbeContratoValor);
        dbdtContrato = data(lcMensalista, "dbdtContrato", "contratoData");
        m.Add(QStringLiteral("Dt. Contrato"), dbdtContrato);
        dbrgTipoMensalidade =
            opcoes(lcMensalista, "dbrgTipoMensalidade", "tipoMensalidade", {{"Mensal", "M"}, {"Anual", "A"}});
        m.Add(QStringLiteral("Plano Mensalidade"), dbrgTipoMensalidade);
        dbrgAdicional = opcoes(lcMensalista, "dbrgAdicional", "adicional", {{"Sim", "S"}, {"Não", "N"}});
        m.Add(QStringLiteral("Tem Adicional"), dbrgAdicional);
        c.Add(QString(), lcMensalista, 4);
        c.Esticar();
    }
    {
        TGradeFicha t(tsTransportador);
        dbePlaca = editor(tsTransportador, "dbePlaca", "placaVeiculo");
        // Stores the plate with its hyphen, unlike the document number, which is stored bare.
        dbePlaca->LiteraisNoCampo = true;
        dbePlaca->SetMascara(UfchPessoas_MascaraPlaca);
        t.Add(QStringLiteral("Placa"), dbePlaca);
        cbUFVeiculo = combo(tsTransportador, "cbUFVeiculo");
        t.Add(QStringLiteral("UF"), cbUFVeiculo);
        dbeRntc = edit(tsTransportador, "dbeRntc", "rntc");
        t.Add(QStringLiteral("RNTC (ANTT)"), dbeRntc);
        t.Esticar();
    }
    {
        TGradeFicha f(tsFuncionario);
        auto *caixas = new QWidget(tsFuncionario);
        auto *hc = new QHBoxLayout(caixas);
        hc->setContentsMargins(0, 0, 0, 0);
        dbcbVendedor = marca(caixas, "dbcbVendedor", QStringLiteral("Vendedor"), "tpVendedor");
        dbcbBanhador = marca(caixas, "dbcbBanhador", QStringLiteral("Banhador"), "tpBanhador");
        dbcbVeterinario = marca(caixas, "dbcbVeterinario", QStringLiteral("Veterinario"), "tpVeterinario");
        dbcbAnalista = marca(caixas, "dbcbAnalista", QStringLiteral("Analista"), "tpAnalista");
        for (TDBCheckBoxEx *c : {dbcbVendedor, dbcbBanhador, dbcbVeterinario, dbcbAnalista}) {
            hc->addWidget(c);
        }
        hc->addStretch(1);
        // "Banhador" alone does not apply the commission rule at once.
        for (TDBCheckBoxEx *c : {dbcbVendedor, dbcbVeterinario, dbcbAnalista}) {
            connect(c, &TDBCheckBoxEx::Alterado, this,
                    [this] { Guard("dbcbVendedorClick", [this] { dbcbVendedorClick(); }); });
        }
        f.Add(QString(), caixas, 4);
        dbdtAdmissao = data(tsFuncionario, "dbdtAdmissao", "dtAdmissao");
        f.Add(QStringLiteral("Dt. Entrada"), dbdtAdmissao);
        // Bound to the same dtNascimento as the client tab's date, so a person who is both client
        // and employee has one birth date whichever tab it is typed in. dbeProfissaoFunc shares
        // profissao in the same way.
        dbdtNascimentoFunc = data(tsFuncionario, "dbdtNascimentoFunc", "dtNascimento");
        f.Add(QStringLiteral("Dt. Nascimento"), dbdtNascimentoFunc);
        dbdtSaida = data(tsFuncionario, "dbdtSaida", "dtSaida");
        f.Add(QStringLiteral("Dt. Saída"), dbdtSaida);
        dbeProfissaoFunc = edit(tsFuncionario, "dbeProfissaoFunc", "profissao");
        f.Add(QStringLiteral("Profissão"), dbeProfissaoFunc);
        dbeSalarioFixo = edit(tsFuncionario, "dbeSalarioFixo", "salarioFixo");
        f.Add(QStringLiteral("Salário Fixo"), dbeSalarioFixo);
        lcComissaoVenda = new QWidget(tsFuncionario);
        lcComissaoVenda->setObjectName(QStringLiteral("lcComissaoVenda"));
        {
            auto *lv = new QVBoxLayout(lcComissaoVenda);
            lv->setContentsMargins(0, 0, 0, 0);
            lv->addWidget(new QLabel(QStringLiteral("Comis. Venda"), lcComissaoVenda));
            dbeComissaoVenda = edit(lcComissaoVenda, "dbeComissaoVenda", "comissaoVenda");
            lv->addWidget(dbeComissaoVenda);
        }
        f.Add(QString(), lcComissaoVenda);
        f.Esticar();
    }
    {
        auto *vc = new QVBoxLayout(tsCreditos);
        dbgCreditos = new TDBGridEx(tsCreditos);
        dbgCreditos->setObjectName(QStringLiteral("dbgCreditos"));
        // Starts without a dataset: AbrirCreditos supplies it once the query is open and FormClose
        // takes it away again.
        m_creditos = new TDataSetModel(nullptr, dbgCreditos);
        dbgCreditos->setModel(m_creditos);
        PrepararGrade(dbgCreditos);
        vc->addWidget(dbgCreditos, 1);
        auto *totais = new QHBoxLayout;
        const auto total = [&](const char *nome, const QString &caption) {
            totais->addWidget(new QLabel(caption, tsCreditos));
            auto *l = new QLabel(tsCreditos);
            l->setObjectName(QString::fromLatin1(nome));
            totais->addWidget(l);
            return l;
        };
        lblCreditos = total("lblCreditos", QStringLiteral("Créditos:"));
        lblDebitos = total("lblDebitos", QStringLiteral("Débitos:"));
        lblSaldo = total("lblSaldo", QStringLiteral("Saldo:"));
        totais->addStretch(1);
        vc->addLayout(totais);
    }

    auto *obs = new QWidget(conteudo);
    auto *vo = new QVBoxLayout(obs);
    vo->setContentsMargins(0, 0, 0, 0);
    vo->addWidget(new QLabel(QStringLiteral("Observações"), obs));
    dbmObs = ligar(new TDBMemoEx(obs), "obs");
    dbmObs->setObjectName(QStringLiteral("dbmObs"));
    dbmObs->setMaximumHeight(80);
    vo->addWidget(dbmObs);
    v->addWidget(obs);

    // Never shown, yet still part of the record: CarregarCombos selects the row's idRota in it and
    // Validar writes the selection back. Without that loading step, saving would overwrite the
    // stored route with 0.
    cbRota = combo(conteudo, "cbRota");
    cbRota->setVisible(false);

    // Every field keeps its size: on a small window the record scrolls.
    auto *rolagem = new QScrollArea(Campos);
    rolagem->setObjectName(QStringLiteral("sbFicha"));
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setWidget(conteudo);
    AddCampo(QString(), rolagem, 4);
    if (auto *grade = qobject_cast<QGridLayout *>(Campos->layout())) {
        grade->setRowStretch(1, 1);
    }
    // Gives the window's spare height to Campos alone. Spacers and nested layouts return a null
    // widget(), so they get 0 like the other widgets.
    if (auto *caixa = qobject_cast<QBoxLayout *>(Campos->parentWidget()->layout())) {
        for (int i = 0; i < caixa->count(); ++i) {
            caixa->setStretch(i, caixa->itemAt(i)->widget() == Campos ? 1 : 0);
        }
    }
    // No control on this screen edits mensalista; the link is attached only to have
    // dbrgMensalistaChange called for it.
    m_mensalista.Attach(DataSetFieldBinding(q, QStringLiteral("mensalista")), [this] { dbrgMensalistaChange(); });
    if (q) {
        // "Deseja inserir outro registro?" answered Yes appends a fresh row under the open screen.
        connect(q, &TDataSet::StateChanged, this, [this, q] {
            // The previous state has to be kept by hand, since the dataset only tells the current
            // one and the rule below needs the transition.
            const TDataSetState anterior = m_estado;
            m_estado = q->State();
            // Acts only on entering insert from another state, so a repeated signal during the
            // same insert does not reload the lists over what the user has chosen. Before
            // m_mostrado is set, FormCreate and FormShow do this work for the first row.
            if (m_mostrado && m_estado == TDataSetState::dsInsert && anterior != TDataSetState::dsInsert) {
                Guard("NovoRegistro", [this] { NovoRegistro(); });
            }
        });
        // Records the state the screen starts in, so that a row already in insert is not taken for
        // a newly appended one at the first signal.
        m_estado = q->State();
    }

    setTabOrder(dbcbFinanceira, cbStatus);
}

// --- Opening and showing ----------------------------------------------------------------------

void TfchPessoas::FormCreate()
{
    TfchCatalogo::FormCreate();
    // Cleared on every creation, so a caller that wants the sale behaviour has to set it after
    // FormCreate has run. Validar reads it when the record is accepted.
    fCadastroVenda = false;
    CarregarCombos();
    AbrirCreditos();
    lcComissaoVenda->setVisible(false);
    TConexao *c = ZQMestre() ? ZQMestre()->Connection() : nullptr;
    // Without a connection the setting cannot be read, and the points field stays hidden.
    lcPontos->setVisible(c && CfgBool(*c, Cfg::CartaoFidelidade_Ativado));
    dbrgTipoChange();
}

// The combo boxes are not bound, so they would go on showing the previous person's choices if this
// did not run again for each new row. Every box is filled first and then positioned on the row's
// own value.
void TfchPessoas::CarregarCombos()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection()) {
        return;
    }
    const QSqlDatabase db = q->Connection()->Db();
    const auto valor = [this](const char *campo) { return Valor(QString::fromLatin1(campo)); };

    // No default here: a person without a vehicle state gets an empty selection, which Validar
    // writes back as an empty text, instead of the first state on the list.
    UfchPessoas_Itens(cbUFVeiculo,
                      ListFromQuery(db,
                                    QStringLiteral("SELECT DISTINCT uf FROM cidades WHERE uf IS NOT NULL "
                                                   "ORDER BY uf"),
                                    QStringLiteral("uf")),
                      valor("ufVeiculo"), -1);

    // Solteiro and Separado start with the same letter, which is why their codes take two, "So"
    // and "Se".
    UfchPessoas_Itens(cbEstadoCivil,
                      {QStringLiteral("[So] Solteiro"), QStringLiteral("[C] Casado"), QStringLiteral("[Se] Separado"),
                       QStringLiteral("[D] Divorciado"), QStringLiteral("[V] Viúvo")},
                      valor("estadoCivil"), 0);

    // A missing code is looked up as "0", the same number Validar writes when the chosen item has
    // none, so loading and saving agree.
    const auto nenhum = [](const QString &id) { return id.isEmpty() ? QStringLiteral("0") : id; };
    UfchPessoas_Itens(cbClassificacao,
                      ListFromQuery(db,
                                    QStringLiteral("SELECT idClassificacao, descricao FROM classificacao "
                                                   "ORDER BY idClassificacao"),
                                    QStringLiteral("idClassificacao"), false, QStringLiteral("Nenhum"),
                                    QStringLiteral("descricao")),
                      nenhum(valor("idClassificacao")), 0);
    UfchPessoas_Itens(cbContador,
                      ListFromQuery(db,
                                    QStringLiteral("SELECT idPessoa, razaoSocial FROM pessoas "
                                                   "WHERE tpCredenciada = 'S' ORDER BY razaoSocial"),
                                    QStringLiteral("idPessoa"), false, QStringLiteral("Nenhum"),
                                    QStringLiteral("razaoSocial")),
                      nenhum(valor("idContador")), 0);

    // The position in this list is the day itself: "Sem" is 0, "01" is 1 and "28" is 28. Validar
    // saves currentIndex as the day, so an item added in front or left out would shift every
    // stored day. Day 28 is the last one that every month has.
    QStringList dias{QStringLiteral("Sem")};
    for (int d = 1; d <= 28; ++d) {
        dias << QString::number(d).rightJustified(2, QLatin1Char('0'));
    }
    cbDiaVencimento->SetItems(dias);
    const int dia = valor("diaVencimento").toInt();
    // An empty field converts to 0 and shows "Sem". The list has 29 items, so a value such as 30
    // selects nothing.
    cbDiaVencimento->SetItemIndex(dia >= 0 && dia < dias.size() ? dia : -1);

    // In MySQL, CONCAT gives NULL as soon as one argument is NULL; the COALESCE calls keep a band
    // without description or percentage readable.
    UfchPessoas_Itens(cbFaixaPreco,
                      ListFromQuery(db,
                                    QStringLiteral("SELECT idFaixaPreco, CONCAT(COALESCE(descricao, ''), ' - ', "
                                                   "COALESCE(percentual, 0)) AS texto FROM faixa_preco "
                                                   "ORDER BY idFaixaPreco"),
                                    QStringLiteral("idFaixaPreco"), false, QStringLiteral("Nenhum"),
                                    QStringLiteral("texto")),
                      nenhum(valor("idFaixaPreco")), 0);

    // The UNION adds plan 0, "Sem plano", so the query has a row even when no plan is registered.
    // An empty list therefore means the query gave nothing at all, and only then is nothing
    // selected.
    const QStringList planos =
        ListFromQuery(db,
                      QStringLiteral("SELECT idPlanoVenda, nome FROM (SELECT idPlanoVenda, nome FROM plano_vendas "
                                     "UNION SELECT 0, 'Sem plano') AS p ORDER BY idPlanoVenda"),
                      QStringLiteral("idPlanoVenda"), false, QString(), QStringLiteral("nome"));
    UfchPessoas_Itens(cbPlanoVenda, planos, valor("idPlanoVenda"), planos.isEmpty() ? -1 : 0);

    UfchPessoas_Itens(cbStatus,
                      {QStringLiteral("[A] Ativo"), QStringLiteral("[I] Inativo"), QStringLiteral("[B] Baixada"),
                       QStringLiteral("[D] Desvinculada")},
                      valor("status"), 0);

    UfchPessoas_Itens(cbRota,
                      ListFromQuery(db, QStringLiteral("SELECT idRota, nome FROM rotas ORDER BY idRota"),
                                    QStringLiteral("idRota"), false, QStringLiteral("Nenhum"), QStringLiteral("nome")),
                      nenhum(valor("idRota")), 0);
}

// Points the shared zqDiferenca at this person's rows. It is closed before its SQL and parameter
// change and handed to the grid's model last, once it is open and labelled.
void TfchPessoas::AbrirCreditos()
{
    TDataSet *d = DM1 ? DM1->zqDiferenca : nullptr;
    if (!d) {
        return;
    }
    d->Close();
    d->SetSQL(QStringList{QStringLiteral("SELECT *"), QString(), QStringLiteral("FROM diferenca"), QString(),
                          QStringLiteral("WHERE idPessoa = :idPessoa"), QString(),
                          QStringLiteral("ORDER BY idDiferenca"), QString()});
    const QString id = Valor(QStringLiteral("idPessoa"));
    // A new person has no code yet, so the query runs with 0 instead of an empty parameter.
    d->SetParam(QStringLiteral("idPessoa"), id.isEmpty() ? QVariant(0) : QVariant(id.toInt()));
    d->Open();
    RotularCampos(d, {{QStringLiteral("dtBase"), QStringLiteral("Dt. Base")},
                      {QStringLiteral("historico"), QStringLiteral("Histórico")},
                      {QStringLiteral("tipo"), QStringLiteral("Tipo")},
                      {QStringLiteral("vValor"), QStringLiteral("Valor")}});
    m_creditos->SetDataSet(d);
}

// Does for an appended row what FormCreate and FormShow did for the first, without calling the
// base class again. Func and Credt are not read afresh; AjustarAbas(false) uses them as they
// stand.
void TfchPessoas::NovoRegistro()
{
    CarregarCombos();
    AbrirCreditos();
    dbrgTipoChange();
    AtualizarSaldos();
    AjustarAbas(false);
    dbrgMensalistaChange();
    dbcbVendedorClick();
}

void TfchPessoas::FormShow()
{
    // Set before the base class runs, so from this point on a dataset entering insert counts as
    // another new record.
    m_mostrado = true;
    TfchCatalogo::FormShow();
    // Read after the base class's FormShow, so that a tab disabled by then is noticed. AjustarAbas
    // turns these two flags into hidden tabs.
    Credt = tsCreditos->isEnabled();
    Func = tsFuncionario->isEnabled();
    AtualizarSaldos();
    AjustarAbas(false);
    dbrgMensalistaChange();
    dbcbVendedorClick();
}

void TfchPessoas::FormClose()
{
    if (DM1 && DM1->zqDiferenca) {
        // The model lets go of the dataset before it is closed, so the grid never reads from a
        // closed one. The dataset belongs to DM1 and stays there for the next screen.
        m_creditos->SetDataSet(nullptr);
        DM1->zqDiferenca->Close();
    }
    TfchCatalogo::FormClose();
}

// --- Rules ------------------------------------------------------------------------------------

bool TfchPessoas::Editando() const
{
    const TDataSet *q = ZQMestre();
    return q && q->Active() && (q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert);
}

// A field the query does not have is skipped silently, so a misspelt name raises no error here.
// The row's state is not checked either; callers do that, mostly through Editando.
void TfchPessoas::Gravar(const QString &campo, const QVariant &valor)
{
    if (TField *f = ZQMestre() ? ZQMestre()->FindField(campo) : nullptr) {
        f->SetValue(valor);
    }
}

void TfchPessoas::dbrgTipoChange()
{
    if (!Editando()) {
        return;
    }
    // Anything other than "F" counts as a company, including a group with no choice made.
    const bool fisica = dbrgTipo->IndexByValue().toString() == QLatin1String("F");
    const QString tipo = fisica ? QStringLiteral("F") : QStringLiteral("J");
    // Written only when different, so merely opening a person does not touch the field. When no
    // type was stored, this is where the row receives one.
    if (Valor(QStringLiteral("tipo")) != tipo) {
        Gravar(QStringLiteral("tipo"), tipo);
    }
    const QString mascara = fisica ? UfchPessoas_MascaraCPF : UfchPessoas_MascaraCNPJ;
    // The field gets the same mask as the edit, so that both describe the document alike.
    if (TField *f = ZQMestre()->FindField(QStringLiteral("cpfCnpj"))) {
        f->EditMask = mascara;
    }
    // Comes last because it shows the field's value again through the new mask.
    dbeCpfCnpj->SetMascara(mascara);
}

void TfchPessoas::AjustarAbas(bool clique)
{
    // After a click the flags follow the box and the tab's enabled state, so ticking "Funcionário"
    // brings its tab up unless the tab is disabled. On load the values set in FormShow are kept.
    if (clique) {
        Func = dbcbFuncionario->isChecked() && tsFuncionario->isEnabled();
        Credt = dbcbCliente->isChecked() && tsCreditos->isEnabled();
    }
    const bool cliente = dbcbCliente->isChecked();
    const bool transportador = dbcbTransportador->isChecked();
    const bool funcionario = dbcbFuncionario->isChecked() && Func;
    pcPessoa->setTabVisible(pcPessoa->indexOf(tsCliente), cliente);
    // Credits hang on the client role as well as on their own flag: a client whose tsCreditos is
    // disabled sees the client tab alone.
    pcPessoa->setTabVisible(pcPessoa->indexOf(tsCreditos), cliente && Credt);
    pcPessoa->setTabVisible(pcPessoa->indexOf(tsTransportador), transportador);
    pcPessoa->setTabVisible(pcPessoa->indexOf(tsFuncionario), funcionario);
    // Opens the first tab that applies, in the order client, carrier, employee. The credits tab is
    // never opened by itself, since it only shows together with the client's.
    if (cliente) {
        pcPessoa->setCurrentWidget(tsCliente);
    } else if (transportador) {
        pcPessoa->setCurrentWidget(tsTransportador);
    } else if (funcionario) {
        pcPessoa->setCurrentWidget(tsFuncionario);
    }
    // A person who is only a supplier, for example, has no tab to show, so the whole tab area goes
    // instead of leaving an empty frame.
    pcPessoa->setVisible(cliente || transportador || funcionario);
}

void TfchPessoas::dbrgMensalistaChange()
{
    lcMensalista->setVisible(Valor(QStringLiteral("mensalista")) == QLatin1String("S"));
}

void TfchPessoas::dbcbVendedorClick()
{
    // One ticked box is enough. "Banhador" counts here too, although its own click does not call
    // this, so its effect shows the next time the rule runs.
    lcComissaoVenda->setVisible(dbcbVendedor->isChecked() || dbcbBanhador->isChecked() ||
                                dbcbVeterinario->isChecked() || dbcbAnalista->isChecked());
}

void TfchPessoas::AtualizarSaldos()
{
    TDataSet *q = ZQMestre();
    // The labels are written even when there is no person or connection, from this default value,
    // so the totals of the previous record do not stay on screen.
    TSaldosPessoa s;
    const QString id = Valor(QStringLiteral("idPessoa"));
    if (q && q->Connection() && !id.isEmpty()) {
        s = SaldosPessoa(*q->Connection(), id.toInt());
    }
    lblCreditos->setText(TextoSaldo(s.Creditos));
    lblDebitos->setText(TextoSaldo(s.Debitos));
    lblSaldo->setText(TextoSaldo(s.Saldo()));
}

// --- Postal code --------------------------------------------------------------------------------

void TfchPessoas::dbeCEPExit()
{
    // Going to "Atualizar Endereço", or leaving for its own search, the button searches.
    if (m_buscando || QApplication::focusWidget() == Button1) {
        return;
    }
    // Looks the address up only while the row has no city, so passing through the field never
    // replaces an address already chosen. The button has no such limit and searches again whenever
    // asked.
    if (!Editando() || !Valor(QStringLiteral("codCidade")).isEmpty() || Valor(QStringLiteral("cep")).isEmpty()) {
        return;
    }
    try {
        BuscarPorCEP();
    } catch (...) {
        // Leaving the field never stops the typing: a failed lookup changes nothing.
    }
}

void TfchPessoas::Button1Click()
{
    Guard("Button1Click", [this] {
        // Without the access control object there is nothing to ask and the search goes ahead.
        if (UCControls() && !UCControls()->Verifica(Button1->objectName())) {
            return;
        }
        // Moving the focus makes the CEP edit write its field, which in turn calls dbeCEPExit. The
        // flag keeps that handler from searching, so one click makes one lookup.
        m_buscando = true;
        try {
            BtnOk->setFocus(Qt::OtherFocusReason); // the CEP being typed reaches the row
        } catch (...) {
        }
        // Reached even if moving the focus throws, thanks to the catch above; a flag left on would
        // stop dbeCEPExit from ever searching again.
        m_buscando = false;
        BuscarPorCEP();
    });
}

void TfchPessoas::BuscarPorCEP()
{
    TDataSet *q = ZQMestre();
    // These checks also cover PreencherEndereco, which uses the dataset and its connection without
    // testing them.
    if (!q || !q->Connection() || !Editando()) {
        return;
    }
    // CriarConsulta, when set, replaces the usual lookup, so the rest of the path can run with
    // another source of addresses.
    std::unique_ptr<IConsultaCEP> consulta =
        CriarConsulta ? CriarConsulta(*q->Connection()) : CriarConsultaCEP(*q->Connection());
    PreencherEndereco(consulta->BuscarPorCEP(Valor(QStringLiteral("cep"))));
}

void TfchPessoas::PreencherEndereco(const QList<TEnderecoCEP> &enderecos)
{
    TDataSet *q = ZQMestre();
    // The longest text a column can take, from the field's own size; `padrao` serves when the
    // field is missing or has no size, so the street is limited to 60 characters then.
    const auto tamanho = [q](const char *campo, int padrao) {
        const TField *f = q->FindField(QString::fromLatin1(campo));
        return f && f->Size > 0 ? f->Size : padrao;
    };
    const std::optional<TEnderecoCEP> e =
        EnderecoDaFicha(enderecos, *q->Connection(), tamanho("logradouro", 60), tamanho("bairro", 60));
    // With no address to use, the row stays exactly as it was, country included.
    if (!e) {
        return;
    }
    // Number and complement are the person's own: they stay as typed.
    Gravar(QStringLiteral("codPais"), QStringLiteral("1058"));
    Gravar(QStringLiteral("pais"), QStringLiteral("Brasil"));
    Gravar(QStringLiteral("codCidade"), e->CodigoIBGE);
    Gravar(QStringLiteral("cidade"), e->Municipio);
    Gravar(QStringLiteral("uf"), e->UF);
    Gravar(QStringLiteral("logradouro"), e->Logradouro);
    Gravar(QStringLiteral("bairro"), e->Bairro);
    // The cursor goes to the number because that is the next thing the lookup cannot supply.
    dbeNumero->setFocus(Qt::OtherFocusReason);
}

// --- Lookups ------------------------------------------------------------------------------------

void TfchPessoas::btnCidadeClick()
{
    Guard("btnCidadeClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection() || !Editando()) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Cidades"));
        // The aliases are also the names FieldByName asks for below, accents and dots included, so
        // both have to change together.
        busca.zrqAuxiliar->SetSQL(
            QStringList{QStringLiteral("SELECT uf AS `UF`, cidade AS `Cidade`, codCidade AS `Cod. Cidade`"),
                        QStringLiteral("FROM cidades"), QStringLiteral("WHERE (uf LIKE '%%' OR cidade LIKE '%%')"),
                        QStringLiteral("ORDER BY uf, cidade")});
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        TDataSet *d = busca.zrqAuxiliar;
        // Closing without OK, or accepting an empty list, leaves city, state and country as they
        // were.
        if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
            return;
        }
        const QString codigo = d->FieldByName(QStringLiteral("Cod. Cidade"))->AsString();
        Gravar(QStringLiteral("codCidade"), codigo);
        Gravar(QStringLiteral("uf"), d->FieldByName(QStringLiteral("UF"))->AsString());
        Gravar(QStringLiteral("cidade"), d->FieldByName(QStringLiteral("Cidade"))->AsString());
        // A city of the list is Brazilian (but the one that stands for abroad): its country is
        // Brazil, as the CEP lookup gives it, so the country is never left empty.
        if (codigo != QLatin1String("9999999")) {
            Gravar(QStringLiteral("codPais"), QStringLiteral("1058"));
            Gravar(QStringLiteral("pais"), QStringLiteral("Brasil"));
        }
    });
}

void TfchPessoas::btnPaisClick()
{
    Guard("btnPaisClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection() || !Editando()) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Paises"));
        busca.zrqAuxiliar->SetSQL(QStringList{
            QStringLiteral("SELECT pais AS `País`, codPais AS `Cod. País`"), QStringLiteral("FROM paises"),
            QStringLiteral("WHERE (pais LIKE '%%' OR codPais LIKE '%%')"), QStringLiteral("ORDER BY pais")});
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        TDataSet *d = busca.zrqAuxiliar;
        if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
            return;
        }
        const QString codigo = d->FieldByName(QStringLiteral("Cod. País"))->AsString();
        Gravar(QStringLiteral("codPais"), codigo);
        Gravar(QStringLiteral("pais"), d->FieldByName(QStringLiteral("País"))->AsString());
        // Choosing Brazil leaves the city alone, since any city of the list may belong to it.
        // Together with btnCidadeClick this keeps code 9999999 paired with a foreign country.
        if (codigo != QLatin1String("1058")) {
            // Abroad: the city that stands for any place outside Brazil.
            Gravar(QStringLiteral("codCidade"), QStringLiteral("9999999"));
            Gravar(QStringLiteral("uf"), QStringLiteral("EX"));
            Gravar(QStringLiteral("cidade"), QStringLiteral("EXTERIOR"));
        }
    });
}

// --- Saving -------------------------------------------------------------------------------------

QWidget *TfchPessoas::ControleDe(TCampoPessoa campo) const
{
    switch (campo) {
    case TCampoPessoa::Grupo:
        // The roles are checked as a group, so the first box stands for all of them when the focus
        // has to go somewhere.
        return dbcbCliente;
    case TCampoPessoa::Tipo:
        // The group is only a frame, so its first button takes the focus; the group itself is the
        // fallback while it has no buttons.
        return dbrgTipo->Count() > 0 ? static_cast<QWidget *>(dbrgTipo->Button(0)) : dbrgTipo;
    case TCampoPessoa::CpfCnpj:
        return dbeCpfCnpj;
    case TCampoPessoa::RgIe:
        return dbeRgIe;
    case TCampoPessoa::RazaoSocial:
        return dbeRazaoSocial;
    case TCampoPessoa::Cep:
        return dbeCEP;
    case TCampoPessoa::Cidade:
        return dbeCidade;
    case TCampoPessoa::Bairro:
        return dbeBairro;
    case TCampoPessoa::Logradouro:
        return dbeLogradouro;
    case TCampoPessoa::Numero:
        return dbeNumero;
    case TCampoPessoa::Email:
        return dbeEmail;
    case TCampoPessoa::Suframa:
        return dbeSuframa;
    }
    // For a value with no control here, Validar shows the message and leaves the focus where it
    // is.
    return nullptr;
}

bool TfchPessoas::Validar()
{
    TDataSet *q = ZQMestre();
    const auto valor = [this](const char *campo) { return Valor(QString::fromLatin1(campo)); };
    // The unbound combo boxes reach the row here. These four are written before the check, so they
    // stay in the row even when the record is refused, matching what the boxes still show.
    Gravar(QStringLiteral("ufVeiculo"), UfchPessoas_Codigo(cbUFVeiculo));
    Gravar(QStringLiteral("estadoCivil"), UfchPessoas_Codigo(cbEstadoCivil));
    // The position is the day, and qMax turns "nothing selected", which is -1, into 0, the place
    // of "Sem".
    Gravar(QStringLiteral("diaVencimento"), qMax(0, cbDiaVencimento->currentIndex()));
    Gravar(QStringLiteral("idPlanoVenda"), UfchPessoas_Codigo(cbPlanoVenda));

    // The check works on a copy read from the row, not from the edits, so it sees what would be
    // saved. The type is the exception: it comes from the radio group, and is empty when no option
    // is chosen.
    TPessoaValidacao p;
    p.IdPessoa = valor("idPessoa").toInt();
    p.Cliente = valor("tpCliente") == QLatin1String("S");
    p.Fornecedor = valor("tpFornecedor") == QLatin1String("S");
    p.Transportador = valor("tpTransportador") == QLatin1String("S");
    p.Funcionario = valor("tpFuncionario") == QLatin1String("S");
    p.Credenciada = valor("tpCredenciada") == QLatin1String("S");
    // No box on this screen sets this role; it is passed to the check as the row already has it.
    p.Beneficiario = valor("tpBeneficiario") == QLatin1String("S");
    p.Financeira = valor("tpFinanceira") == QLatin1String("S");
    p.Tipo = dbrgTipo->ItemIndex() < 0 ? QString() : dbrgTipo->IndexByValue().toString();
    p.CpfCnpj = valor("cpfCnpj");
    p.CodCidade = valor("codCidade");
    p.UF = valor("uf");
    p.RgIe = valor("rgIe");
    p.RazaoSocial = valor("razaoSocial");
    p.Cep = valor("cep");
    p.Bairro = valor("bairro");
    p.Logradouro = valor("logradouro");
    p.Numero = valor("numero");
    p.Email = valor("email");
    p.Suframa = valor("suframa");
    if (const std::optional<TFalhaPessoa> falha = ValidarPessoa(p, *q->Connection())) {
        ShowMessageBox(falha->Mensagem, windowTitle(), falha->Icone);
        if (falha->Campo == TCampoPessoa::Suframa) {
            // SUFRAMA lives on the client tab. While that tab is hidden there is nowhere to put
            // the focus, so the record is refused after the message alone.
            if (!pcPessoa->isVisibleTo(this) || !pcPessoa->isTabVisible(pcPessoa->indexOf(tsCliente))) {
                return false;
            }
            // The page has to be brought forward first, since a control on a hidden page cannot
            // receive the focus.
            pcPessoa->setCurrentWidget(tsCliente);
        }
        if (QWidget *w = ControleDe(falha->Campo)) {
            w->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

    // Turns the selected item's code into a number for the id columns: "12" becomes 12, while an
    // empty or non-numeric code becomes 0.
    const auto codigoOuZero = [](const TComboBoxEx2 *cb) {
        const QString c = UfchPessoas_Codigo(cb);
        bool ok = false;
        const int id = c.toInt(&ok);
        return ok ? id : 0;
    };
    Gravar(QStringLiteral("idClassificacao"), codigoOuZero(cbClassificacao));
    Gravar(QStringLiteral("idContador"), codigoOuZero(cbContador));
    const int faixa = codigoOuZero(cbFaixaPreco);
    // The price band is the one id kept as null rather than 0 when none is chosen. CarregarCombos
    // reads that null back as "0" and finds the same choice.
    Gravar(QStringLiteral("idFaixaPreco"), faixa > 0 ? QVariant(faixa) : QVariant());
    // The Vendedor box is on the employee tab, which is hidden without that role, so a tick left
    // there would be saved unseen.
    if (!dbcbFuncionario->isChecked()) {
        Gravar(QStringLiteral("tpVendedor"), QStringLiteral("N"));
    }
    Gravar(QStringLiteral("status"), UfchPessoas_Codigo(cbStatus));
    Gravar(QStringLiteral("idRota"), codigoOuZero(cbRota));
    // The CEP is kept as its eight digits: "01001-000" typed with its hyphen broke the receipt's
    // address line (the check above reads the digits already).
    if (const QString cep = valor("cep"); !cep.isEmpty() && OnlyDigits(cep) != cep) {
        Gravar(QStringLiteral("cep"), OnlyDigits(cep));
    }
    // Set only after every check has passed, so it stays untouched when the record is refused.
    // ContinuarFicha is turned off when the screen was opened with fCadastroVenda set.
    FichaPessoaGravada = true;
    ContinuarFicha = !fCadastroVenda;
    return true;
}
