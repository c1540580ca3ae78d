/*
 * Checks a note's header row and reports the first thing that stops it. Validar first has
 * RegrasValidacaoNota_Preparar fill gaps in the row, then tests fields, third-party key and
 * number, dates and references in a fixed order. Each refusal is a TFalha carrying the message,
 * the control to focus and sometimes the tab to open; a default TFalha means the note passed. The
 * row is changed along the way (times, defaults, upper-cased identifiers) and those changes stay
 * even when a later check refuses. ChaveRepetida and NumeroRepetido are the database lookups
 * behind the duplicate refusals.
 */
#include "fiscal/RegrasValidacaoNota.h"

#include "core/CodedItems.h"
#include "core/Currency.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/TextHelpers.h"
#include "core/UValidadores.h"
#include "fiscal/uValidarChave.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <tuple>

namespace RegrasValidacaoNota {

namespace {

// Plain ASCII upper-casing: only a-z change.
QString RegrasValidacaoNota_Maiusculas(const QString &s)
{
    // Works on a copy. Small letters sit 32 above their capitals, so 'a' (97) becomes 'A' (65),
    // while accented letters, digits and signs pass through untouched: "nfe" gives "NFE".
    QString r = s;
    for (QChar &c : r) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            c = QChar(c.unicode() - 32);
        }
    }
    return r;
}

// The letters and digits of an identifier, upper case (masks and blanks gone).
QString RegrasValidacaoNota_Documento(const QString &s)
{
    // "12.ab-3" gives "12AB3". Letters are kept because a CNPJ may be alphanumeric; dropping them
    // would make two different documents compare equal.
    QString r;
    for (QChar c : s) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z'))) {
            r += c;
        }
    }
    return RegrasValidacaoNota_Maiusculas(r);
}

// Reads and writes the header row by column name, tolerating a column the dataset lacks: it reads
// as empty text or an invalid date, and a write to it is ignored. A required column that is absent
// is therefore refused as if the user had left it blank. It holds a reference, so the dataset must
// outlive it.
class RegrasValidacaoNota_Nota
{
public:
    explicit RegrasValidacaoNota_Nota(TDataSet &m) : m_m(m) {}
    TField *F(const char *nome) const { return m_m.FindField(QString::fromLatin1(nome)); }
    QString S(const char *nome) const
    {
        TField *f = F(nome);
        return f ? f->AsString() : QString();
    }
    // Blanks alone count as empty, so a field filled with spaces does not satisfy a required
    // check.
    bool Vazio(const char *nome) const { return S(nome).trimmed().isEmpty(); }
    void Set(const char *nome, const QVariant &v) const
    {
        if (TField *f = F(nome)) {
            f->SetValue(v);
        }
    }
    // NULL and a missing column both give an invalid QDate, so callers test isValid() before
    // comparing; an invalid date sorts before valid ones.
    QDate Data(const char *nome) const
    {
        TField *f = F(nome);
        return f && !f->IsNull() ? f->AsDate() : QDate();
    }

private:
    TDataSet &m_m;
};

// Builds a refusal. A null `campo` leaves Campo empty, for problems with no control to focus, such
// as the company's own IE. The tab caption goes through fromUtf8 since it may have accents
// ("Exportação"), whereas control names are plain ASCII.
TFalha RegrasValidacaoNota_Falha(const QString &mensagem, const char *campo, int tipo = MsgFlags::Information,
                                 const char *aba = nullptr)
{
    TFalha f;
    f.Falhou = true;
    f.Mensagem = mensagem;
    f.Tipo = tipo;
    f.Campo = campo ? QString::fromLatin1(campo) : QString();
    f.Aba = aba ? QString::fromUtf8(aba) : QString();
    return f;
}

const char *const RegrasValidacaoNota_AbaTransp = "Transportador";
const char *const RegrasValidacaoNota_AbaRefs = "Notas Fiscais e Cupons Referenciados";

// A question about an old date; "No" stops the note with the focus on the date.
bool RegrasValidacaoNota_Continuar(const QString &pergunta, const TContexto &c)
{
    // Anything but Yes counts as a refusal to go on.
    return ShowMessageBox(pergunta, c.Titulo, MsgFlags::Question) == MsgResult::Yes;
}

// Runs before the other checks because it supplies values they then require, such as the species
// and brand of the volumes. It refuses only for incomplete import or export data, and by then the
// operator, uuId and times may already have been written.
TFalha RegrasValidacaoNota_Preparar(RegrasValidacaoNota_Nota &n, TDataSet &m, const TContexto &c)
{
    // Filled only when blank, so the operator already on the note is kept when someone else
    // validates it again.
    if (n.Vazio("idOperador") && !c.IdOperador.isEmpty()) {
        n.Set("idOperador", c.IdOperador);
    }
    // Generated once: a later validation finds it filled and keeps the same identifier.
    if (n.Vazio("uuId") && m.Connection()) {
        n.Set("uuId", GetUUID(*m.Connection()));
    }
    // The context may fix the current moment; otherwise the system clock is read.
    const QDateTime agora = c.Agora.isValid() ? c.Agora : QDateTime::currentDateTime();
    // An own note is issued now; a received note keeps its issuer's emission time, also when it
    // is opened again to be put into effect.
    if (n.S("docProprio") != QLatin1String("N") || n.Vazio("hrEmissao")) {
        n.Set("hrEmissao", agora.time());
        // The goods leave or come in no earlier than the note that covers them (the emission
        // refuses a dhSaiEnt before dhEmi, MOC field B10): a movement time of the emission's day
        // already past moves with the emission.
        TField *hora = n.F("hrMovimentacao");
        // The movement time is adjusted only when its day equals the emission day. Goods moving on
        // a later day keep their time, even one earlier in the day than the emission.
        const QDate dia = n.Data("dtMovimentacao");
        // Cut to whole seconds. With milliseconds kept, a movement at 10:15:30 would look earlier
        // than an emission at 10:15:30.400 and be rewritten for no reason.
        const QTime emissao(agora.time().hour(), agora.time().minute(), agora.time().second());
        if (hora && !hora->IsNull() && dia.isValid() && dia == n.Data("dtEmissao") &&
            hora->Value().toTime() < emissao) {
            hora->SetValue(emissao);
        }
    }
    // One message covers the seven fields, and the focus goes to the first of them. The literal
    // date is day zero of Delphi-style date serials, so a stored zero counts as a date not typed.
    if (c.AbaImportacao) {
        const QDate dDI = n.Data("dDI");
        if (n.Vazio("nDI") || !dDI.isValid() || dDI == QDate(1899, 12, 30) || n.Vazio("xLocDesemb") ||
            n.Vazio("UFDesemb") || n.Vazio("tpViaTransp") || n.Vazio("tpIntermedio")) {
            return RegrasValidacaoNota_Falha(QStringLiteral("Informe todos os dados da declaração de importação."),
                                             "edtNDI", MsgFlags::Error, "Declaração de Importação");
        }
    }
    if (c.AbaExportacao && (n.Vazio("UFSaidaPais") || n.Vazio("xLocExporta"))) {
        return RegrasValidacaoNota_Falha(QStringLiteral("Informe todos os dados da Exportação."), "cbUFSaida",
                                         MsgFlags::Error, "Exportação");
    }
    // Exits take the configured species and brand where the note has none. Without a connection
    // there is no configuration to read and the volumes stay as they are.
    if (c.TipoMovimento == QLatin1String("S") && m.Connection()) {
        TConexao &cx = *m.Connection();
        if (n.Vazio("especieVolumes")) {
            n.Set("especieVolumes", CfgText(cx, Cfg::InfoGeral_especie));
        }
        if (n.Vazio("marcaVolumes")) {
            n.Set("marcaVolumes", CfgText(cx, Cfg::InfoGeral_marca));
        }
        // Tested after the defaults, so a configured species or brand is enough to number the
        // volumes. With both still blank the numbering is left alone.
        if (!n.Vazio("especieVolumes") || !n.Vazio("marcaVolumes")) {
            n.Set("numeracaoVolumes", QStringLiteral("1"));
        }
    }
    return {};
}

// Hard limits come before the questions for each date, so the user is not asked to confirm a date
// that would be refused anyway. The emission is settled first, and the movement is compared with
// it last, when both are known to be valid.
TFalha RegrasValidacaoNota_Datas(const RegrasValidacaoNota_Nota &n, const TContexto &c)
{
    const QDateTime agora = c.Agora.isValid() ? c.Agora : QDateTime::currentDateTime();
    const QDate hoje = agora.date();
    // First of January of the year twelve months back: any day of this year gives 1 January of
    // last year, so the span accepted grows from about one year in January to almost two in
    // December.
    const QDate limite(hoje.addMonths(-12).year(), 1, 1);
    // Calendar months, not 60 days; addMonths falls back to the month's last day when the target
    // month is shorter.
    const QDate doisMeses = hoje.addMonths(-2);
    const QString txtLimite = limite.toString(QStringLiteral("dd/MM/yyyy"));
    // Whole days from the date to today, positive for a past date: one 70 days back gives "70".
    const auto dias = [&hoje](const QDate &d) { return QString::number(d.daysTo(hoje)); };
    // A date never typed is older than any limit.
    const QDate emissao = n.Data("dtEmissao");
    if (emissao.isValid() && emissao > hoje) {
        return RegrasValidacaoNota_Falha(QStringLiteral("A data de emissão não pode ser superior a data atual."),
                                         "edtDtEmissao");
    }
    if (!emissao.isValid() || emissao < limite) {
        return RegrasValidacaoNota_Falha(QStringLiteral("A data de emissão não pode ser inferior a ") + txtLimite,
                                         "edtDtEmissao");
    }
    // Reached only by dates between `limite` and two months ago; a newer date passes without a
    // question.
    if (emissao < doisMeses &&
        !RegrasValidacaoNota_Continuar(QStringLiteral("A data de emissão é ") + dias(emissao) +
                                           QStringLiteral(" Dia(s) inferior a data atual.Deseja continuar?"),
                                       c)) {
        // The message is empty because the question has already been shown. Falhou still stops the
        // note, and Perguntada lets the caller tell this from a refusal yet to be displayed.
        TFalha f = RegrasValidacaoNota_Falha(QString(), "edtDtEmissao", MsgFlags::Question);
        f.Perguntada = true;
        return f;
    }
    const QString modo = n.S("modoMov");
    const QDate mov = n.Data("dtMovimentacao");
    const QString legenda = c.LegendaData;
    // An entry cannot have moved after today, while an exit may be dated ahead, up to the limit
    // below.
    if (modo == QLatin1String("E") && mov.isValid() && mov > hoje) {
        return RegrasValidacaoNota_Falha(QStringLiteral("A ") + legenda +
                                             QStringLiteral(" não pode ser superior a data atual."),
                                         "edtDtMovimentacao");
    }
    // 168 hours are seven days, so goods may be set to leave up to a week from now; the seventh
    // day itself is accepted.
    const QDate semana = agora.addSecs(168 * 3600).date();
    if (modo == QLatin1String("S") && mov.isValid() && mov > semana) {
        return RegrasValidacaoNota_Falha(QStringLiteral("A ") + legenda + QStringLiteral(" não pode ser superior a ") +
                                             semana.toString(QStringLiteral("dd/MM/yyyy")),
                                         "edtDtMovimentacao");
    }
    if (!mov.isValid() || mov < limite) {
        return RegrasValidacaoNota_Falha(QStringLiteral("A ") + legenda + QStringLiteral(" não pode ser inferior a ") +
                                             txtLimite,
                                         "edtDtMovimentacao");
    }
    if (mov < doisMeses &&
        !RegrasValidacaoNota_Continuar(QStringLiteral("A ") + legenda + QStringLiteral(" emissão é ") + dias(mov) +
                                           QStringLiteral(" Dia(s) inferior a data atual.Deseja continuar?"),
                                       c)) {
        TFalha f = RegrasValidacaoNota_Falha(QString(), "edtDtMovimentacao", MsgFlags::Question);
        f.Perguntada = true;
        return f;
    }
    // Both dates are valid here, since the earlier tests returned otherwise. The same day is
    // accepted; the focus goes to the emission date.
    if (mov < emissao) {
        return RegrasValidacaoNota_Falha(
            QStringLiteral("A data da emissão não pode ser superior a data de movimentação"), "edtDtEmissao");
    }
    return {};
}

} // namespace

// Stops at the first refusal, so the order of the checks is the order in which the user meets
// them. Nothing here posts the row; the caller does that after a pass.
TFalha Validar(TDataSet &m, const TContexto &c)
{
    RegrasValidacaoNota_Nota n(m);
    // Must stay first: the checks below read the values it fills in.
    if (TFalha f = RegrasValidacaoNota_Preparar(n, m, c); f.Falhou) {
        return f;
    }
    // Shorthand for fixed messages. They are UTF-8 literals with accents, hence fromUtf8; messages
    // built from parts call RegrasValidacaoNota_Falha directly.
    const auto falha = [](const char *msg, const char *campo, int tipo = MsgFlags::Information,
                          const char *aba = nullptr) -> TFalha {
        return RegrasValidacaoNota_Falha(QString::fromUtf8(msg), campo, tipo, aba);
    };
    const QString modo = n.S("modoMov");
    const bool entrada = modo == QLatin1String("E");
    const QString especie = RegrasValidacaoNota_Maiusculas(n.S("especie"));
    const bool nfe = especie == QLatin1String("NFE");
    const bool terceiro = n.S("docProprio") == QLatin1String("N");
    // Both duplicate lookups leave out the note's own row by its id, so they run only once the row
    // has one.
    const bool temId = n.F("idMovimentacao") && !n.F("idMovimentacao")->IsNull();
    const qint64 id = temId ? n.F("idMovimentacao")->AsInt64() : 0;

    if (!IsValidIE(c.IeEmpresa, c.UfEmpresa)) {
        return falha("IE do emitente Inválida.", nullptr, MsgFlags::Error);
    }
    if (n.Vazio("idNatOp")) {
        return falha("Selecione uma Natureza de Operação.", "cbNatOp");
    }
    if (n.Vazio("docProprio")) {
        return falha("Informe se é um documento próprio ou não.", "cbDocProprio");
    }
    if (n.Vazio("idAidf")) {
        return falha("Selecione a AIDF.", "btnAidf");
    }
    if (entrada && n.Vazio("serie")) {
        return falha("Informe a série.", "edtSerie");
    }
    if (n.Vazio("finNFe")) {
        return falha("Informe a finalidade da nota.", "cbFinalidade");
    }
    if (entrada && nfe && terceiro) {
        // A key with an alphanumeric issuer is kept upper case, as the tax authority writes it.
        const QString chave = n.S("chaveNFe");
        // Written back to the row before the tests, so what is looked up for duplicates and later
        // compared is the upper-case form. `chave` keeps the text as typed, which is why the
        // lookup reads the field again.
        if (chave != RegrasValidacaoNota_Maiusculas(chave)) {
            n.Set("chaveNFe", RegrasValidacaoNota_Maiusculas(chave));
        }
        if (chave.isEmpty()) {
            return falha("Informa a chave da NFe.", "edtChaveNFe");
        }
        // Separators count too: a key typed in eleven groups of four with blanks between them has
        // 54 characters and is refused.
        if (chave.size() != 44) {
            return falha("A chave da NFe deve possuir exatamente 44 caracteres..", "edtChaveNFe");
        }
        if (temId && m.Connection() && ChaveRepetida(*m.Connection(), id, n.S("chaveNFe"))) {
            return falha("A chave da NFe esta repetida.", "edtChaveNFe");
        }
    }
    if (n.Vazio("modFrete")) {
        return falha("Selecione a modalidade do frete.", "cbFrete");
    }
    if (nfe) {
        if (n.Vazio("idPessoa")) {
            return falha("Selecione Remetente/Destinatario.", "btnPessoa");
        }
        // This city code skips the whole block of document, IE and address checks; the person
        // itself is still required above.
        if (n.S("codcidade") != QLatin1String("9999999")) {
            // The document decides the path: a valid CNPJ also has its IE checked against the
            // state, and anything else must be a valid CPF, whose IE is not checked.
            const QString doc = n.S("cpfCnpj");
            const bool cnpj = IsValidCNPJ(doc);
            if (cnpj && doc != RegrasValidacaoNota_Maiusculas(doc)) {
                n.Set("cpfCnpj", RegrasValidacaoNota_Maiusculas(doc));
            }
            if (cnpj && !IsValidIE(n.S("rgIe"), n.S("uf"))) {
                return falha("IE do Remetente/Destinatario Inválida.", nullptr, MsgFlags::Error);
            }
            if (!cnpj && !IsValidCPF(doc)) {
                return falha("CPF/CNPJ do Remetente/Destinatario Inválido.", nullptr, MsgFlags::Error);
            }
            if (n.Vazio("cep")) {
                return falha("Informe o CEP Remetente/Destinatario.", "edtCep");
            }
            if (n.Vazio("bairro")) {
                return falha("Informe o bairro.", "edtBairro");
            }
            if (n.Vazio("logradouro")) {
                return falha("Informe o logradouro.", "edtEndereco");
            }
            if (n.Vazio("numero")) {
                return falha("Informe o número.", "edtNumero");
            }
            // The whole text must convert: "120" passes, "120A" and "S/N" do not. Surrounding
            // blanks are trimmed first.
            bool inteiro = false;
            n.S("numero").trimmed().toLongLong(&inteiro);
            if (!inteiro) {
                return falha("O campo número NÃO deve conter letras.", "edtNumero");
            }
            if (!IsValidEmail(n.S("emial"), true)) {
                return falha("Email inválido.", "edtEmail");
            }
            // Stripped of its mask for the test only; the row keeps the CEP as typed.
            if (!IsValidCEP(OnlyDigits(n.S("cep")))) {
                return falha("CEP inválido.", "edtCep");
            }
        }
        // The carrier and the volumes are the issuer's to give: a third party's note is taken as
        // the authority authorised it, whatever it says of them.
        const int frete = terceiro ? -1 : c.PosicaoFrete;
        // Positions 0 to 2 need a carrier. A third party's note carries -1 here, which falls
        // outside this range and the next.
        if (frete >= 0 && frete <= 2 && n.Vazio("cpfCnpjTransp")) {
            return falha("Informe o CPF/CNPJ do transportador.", "edtCpfCnpjTransp", MsgFlags::Information,
                         RegrasValidacaoNota_AbaTransp);
        }
        // Wider than the carrier's range: positions 3 and 4 ask for the volumes but not for a
        // carrier, and higher ones ask for neither.
        if (frete >= 0 && frete <= 4) {
            // Column, message and control of each required field, in the order they are asked for.
            // The first blank one ends the validation with the carrier tab open.
            for (const auto &[coluna, msg, campo] :
                 {std::tuple{"qtdeVolumes", "Informe a quantidade de volumes.", "edtQtdeVolumes"},
                  std::tuple{"especieVolumes", "Informe a espécie do(s) volume(s).", "edtEspecieVolumes"},
                  std::tuple{"marcaVolumes", "Informe a marca do(s) volume(s).", "edtMarcaVolumes"},
                  std::tuple{"numeracaoVolumes", "Informe a numeração do(s) volume(s).", "edtNumeracaoVolumes"},
                  std::tuple{"pesoB", "Informe peso bruto.", "edtPesoB"},
                  std::tuple{"pesoL", "Informe peso liquido.", "edtPesoL"}}) {
                if (n.Vazio(coluna)) {
                    return falha(msg, campo, MsgFlags::Information, RegrasValidacaoNota_AbaTransp);
                }
            }
        }
    }
    // "[9] Sem frete" keeps the items' freight out of the ICMS bases while the total still adds
    // it: the note would charge a freight it says does not exist.
    if (!terceiro && n.S("modFrete").trimmed() == QLatin1String("9") && n.F("valFrete") &&
        n.F("valFrete")->AsCurrency() > Currency()) {
        // Applies to notes of any species, as it stands outside the NF-e block, and quotes the
        // freight so the user can find it among the items.
        return RegrasValidacaoNota_Falha(
            QStringLiteral("A nota está marcada \"[9] Sem frete\", mas os itens têm R$ %1 de frete. Escolha a "
                           "modalidade do frete ou retire o frete dos itens.")
                .arg(n.F("valFrete")->AsCurrency().toBrazilian(2)),
            "cbFrete", MsgFlags::Information, RegrasValidacaoNota_AbaTransp);
    }
    // The number of a third party's note comes from its issuer, so it must be typed and must not
    // already be recorded for the same person, species, series and AIDF.
    if (entrada && terceiro) {
        if (n.Vazio("numNF")) {
            return falha("Informe o número da NF.", "edtNumNF");
        }
        if (temId && m.Connection() &&
            NumeroRepetido(*m.Connection(), id, n.F("idPessoa") ? n.F("idPessoa")->Value() : QVariant(),
                           n.S("especie"), n.S("serie"), n.S("aidf"), n.S("numNF"))) {
            return falha("O número da nota fiscal está repetido.", "edtNumNF");
        }
    }
    // Compares what was typed with what the access key itself carries: issuer, series and number.
    // A mismatch means the key belongs to another note or a field was mistyped.
    if (RegrasValidacaoNota_Maiusculas(n.S("aidf")) == QLatin1String("NFE") && entrada &&
        BracketCode(c.DocProprioCombo) != QLatin1String("S")) {
        const TValidaChaveNFe chave(n.S("chaveNFe"));
        // The mask is removed from the row's CNPJ because the key holds it bare.
        if (RegrasValidacaoNota_Documento(n.S("cpfCnpj")) != chave.Cnpj()) {
            return RegrasValidacaoNota_Falha(QStringLiteral("O CNPJ do ") + c.LegendaNome +
                                                 QStringLiteral(" não confere com a Chave da NFe."),
                                             "btnPessoa");
        }
        if (!nfe) {
            return falha("A espécie não confere com a Chave da NFe.", "edtNumNF");
        }
        // The key writes the series with three digits, so "1" is compared as "001".
        if (PadLeft(n.S("serie"), QStringLiteral("0"), 3) != chave.Serie()) {
            return falha("A série não confere com a Chave da NFe", "edtNumNF");
        }
        bool ok = false;
        // Compared as numbers, so leading zeros do not matter: "000123" matches 123. Text that is
        // not a number is refused as a mismatch.
        const qint64 numero = n.S("numNF").trimmed().toLongLong(&ok);
        if (!ok || numero != chave.Numero()) {
            return falha("O número da nota fiscal não confere com a Chave da NFe", "edtNumNF");
        }
    }
    if (c.CepEmpresa.trimmed().isEmpty()) {
        return falha("Informe o CEP da Empresa.", nullptr);
    }
    // Placed after the field checks because it may put questions to the user, who would otherwise
    // answer them and then be stopped by a blank field.
    if (TFalha f = RegrasValidacaoNota_Datas(n, c); f.Falhou) {
        return f;
    }
    // Finalities 2 (complementary) and 4 (return) rest on an earlier document, so at least one
    // reference must be listed.
    const QString fin = n.S("finNFe");
    if (fin == QLatin1String("2") && c.QtdeReferencias == 0) {
        return falha("NFe complementar sem nota referenciada.", "btnAddRef", MsgFlags::Information,
                     RegrasValidacaoNota_AbaRefs);
    }
    if (fin == QLatin1String("4") && c.QtdeReferencias == 0) {
        return falha("NFe de devolução sem nota referenciada.", "btnAddRef", MsgFlags::Information,
                     RegrasValidacaoNota_AbaRefs);
    }
    return {};
}

// Searches every note, entries and exits alike. Leaving out the note's own id lets a saved note be
// validated again without matching itself.
bool ChaveRepetida(TConexao &conexao, qint64 idMovimentacao, const QString &chave)
{
    TDataSet q(&conexao);
    q.SetSQL(QStringList{QStringLiteral("SELECT COUNT(*) AS qtde FROM movimentacao"),
                         QStringLiteral("WHERE idMovimentacao <> :id AND chaveNFe = :chave")});
    q.SetParam(QStringLiteral("id"), idMovimentacao);
    q.SetParam(QStringLiteral("chave"), chave);
    q.Open();
    return q.FieldByName(QStringLiteral("qtde"))->AsInt64() > 0;
}

// A number repeats only within the same person, species, series and AIDF: two suppliers may each
// have a note 100. Exits are not searched.
bool NumeroRepetido(TConexao &conexao, qint64 idMovimentacao, const QVariant &idPessoa, const QString &especie,
                    const QString &serie, const QString &aidf, const QString &numNF)
{
    // An empty part and a NULL one are the same: notes typed before a part was kept have NULL.
    TDataSet q(&conexao);
    q.SetSQL(QStringList{QStringLiteral("SELECT COUNT(*) AS qtde FROM movimentacao"),
                         QStringLiteral("WHERE modoMov = 'E' AND idMovimentacao <> :id AND idPessoa <=> :idPessoa"),
                         QStringLiteral("  AND COALESCE(especie, '') = COALESCE(:especie, '')"),
                         QStringLiteral("  AND COALESCE(serie, '') = COALESCE(:serie, '')"),
                         QStringLiteral("  AND COALESCE(aidf, '') = COALESCE(:aidf, '') AND numNF = :numNF")});
    q.SetParam(QStringLiteral("id"), idMovimentacao);
    // A null of any type is sent as a plain NULL; the query's <=> then matches other notes without
    // a person, where = would match none.
    q.SetParam(QStringLiteral("idPessoa"), idPessoa.isNull() ? QVariant() : idPessoa);
    q.SetParam(QStringLiteral("especie"), especie);
    q.SetParam(QStringLiteral("serie"), serie);
    q.SetParam(QStringLiteral("aidf"), aidf);
    q.SetParam(QStringLiteral("numNF"), numNF);
    q.Open();
    return q.FieldByName(QStringLiteral("qtde"))->AsInt64() > 0;
}

} // namespace RegrasValidacaoNota
