/*
 * Takes supplier notes from XML files to stored movements, in stages. Loading reads the files and
 * keeps the notes that have a valid key, have the company as emitter or recipient and are not
 * stored yet; the others are refused with a reason. A separate check of the user's choices names
 * the field to correct. The import run then locks the emitters' documents, registers missing
 * suppliers, hands item codes without a link to the caller's callback, commits that work and
 * writes the notes one by one. Locks, searches and registration share one normalized form of the
 * CNPJ or CPF, so they agree on who a supplier is.
 */
#include "purchasing/UImportarXML.h"

#include "core/ErrorLog.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDM1.h"
#include "fiscal/uSqlParametros.h"
#include "fiscal/uValidarChave.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <utility>

namespace P = uSqlParametros;

namespace {

// The note's party is stored as the note gives it (the person's columns are as wide as the NF-e
// layout's texts); a text its column cannot hold stops the import, naming the column.
void UImportarXML_Texto(TDataSet &ds, const char *campo, const QString &valor)
{
    // A column the dataset does not have is skipped silently; just a value its column cannot hold
    // stops the import.
    if (TField *f = ds.FindField(QLatin1String(campo))) {
        SetTextoInteiro(*f, valor, QStringLiteral("Cadastro do fornecedor"));
    }
}

bool UImportarXML_CidadeExiste(TConexao &c, const QString &codCidade)
{
    // A note without a city code is answered without asking the database.
    if (codCidade.isEmpty()) {
        return false;
    }
    QSqlQuery q = P::NovaConsulta(c);
    P::Preparar(q, QStringLiteral("SELECT 1 FROM cidades WHERE codCidade = :cod"));
    q.bindValue(QStringLiteral(":cod"), codCidade);
    P::Executar(q);
    return q.next();
}

// The filter of the person dataset removed, whatever happens.
class UImportarXML_SemFiltro
{
public:
    explicit UImportarXML_SemFiltro(TDataSet &ds) : m_ds(ds) {}
    ~UImportarXML_SemFiltro()
    {
        // A destructor that lets an exception out ends the program, above all while another
        // exception is already unwinding, so a failure to remove the filter is swallowed here.
        try {
            SQLRemoveWhere(m_ds, false);
        } catch (...) {
            // the dataset was closed: no filter to remove
        }
        m_ds.Close();
    }

private:
    TDataSet &m_ds;
};

} // namespace

bool NomeComChaveNFe(const QString &nomeArquivo, const std::function<QDate()> &hoje)
{
    // Only the first 44 characters count, so a suffix such as "-nfe.xml" after the key does no
    // harm. left() returns a shorter text when the name is shorter, which the size test then
    // refuses.
    const QString parte = QFileInfo(nomeArquivo).fileName().left(44);
    if (parte.size() != 44) {
        return false;
    }
    for (const QChar c : parte) {
        // QChar's isDigit and isUpper also accept digits and capitals of other alphabets, hence
        // the ASCII bound. Lower-case letters are refused, not converted.
        if (!(c.unicode() < 128 && (c.isDigit() || c.isUpper()))) {
            return false;
        }
    }
    TValidaChaveNFe v(parte, hoje);
    return !v.GetResultado().HasError && v.GetResultado().Value;
}

// Keeps ASCII letters and digits, in upper case: "12.345.678/0001-95" becomes "12345678000195". A
// text made of punctuation alone becomes empty, so callers that compare results must allow for two
// empty ones being equal.
QString DocumentoImportacao(const QString &texto)
{
    QString r;
    for (const QChar c : texto) {
        if (c.unicode() < 128 && c.isLetterOrNumber()) {
            r += c.toUpper();
        }
    }
    return r;
}

bool NotaDaEmpresa(const TNFeFornecedor &nota, const QString &cnpjEmpresa)
{
    // An empty company document matches nothing; without that test, a note lacking its emitter's
    // or recipient's document would count as the company's.
    const QString empresa = DocumentoImportacao(cnpjEmpresa);
    return !empresa.isEmpty() && (DocumentoImportacao(nota.CnpjEmitente) == empresa ||
                                  DocumentoImportacao(nota.CnpjDestinatario) == empresa);
}

// Compares the key with the stored movements alone. Two files of one folder holding the same note
// both pass here while neither is stored; the second is refused as already imported when it comes
// to be written.
bool ChaveJaImportada(TConexao &conexao, const QString &chave)
{
    QSqlQuery q = P::NovaConsulta(conexao);
    P::Preparar(q, QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE chaveNFe = :chave"));
    q.bindValue(QStringLiteral(":chave"), chave);
    P::Executar(q);
    return q.next() && q.value(0).toLongLong() > 0;
}

// Runs its checks from the file outwards: reading, key, company, and the database query last, so a
// file refused earlier costs no query. The first failure ends the work and its text goes to
// motivo, which may be null.
std::optional<TNFeFornecedor> CarregarXMLFornecedor(TConexao &conexao, const QString &arquivo,
                                                    const QString &cnpjEmpresa, const QString &pastaSchemas,
                                                    QString *motivo, const std::function<QDate()> &hoje)
{
    const auto recusar = [&](const QString &texto) -> std::optional<TNFeFornecedor> {
        if (motivo) {
            *motivo = texto;
        }
        return std::nullopt;
    };
    // Cleared at the start so that a reason left from an earlier file cannot be taken for this
    // one's.
    if (motivo) {
        motivo->clear();
    }
    QString erro;
    std::optional<TNFeFornecedor> nota = LerArquivoNFeFornecedor(arquivo, pastaSchemas, &erro);
    if (!nota) {
        return recusar(erro.isEmpty() ? QStringLiteral("Arquivo sem NF-e.") : erro);
    }
    // The key is the document's own (infNFe Id), whatever the file is called.
    TValidaChaveNFe chave(nota->Chave, hoje);
    // The validator can fail outright or answer false; both refuse the note, and its message is
    // added in brackets when there is one.
    if (chave.GetResultado().HasError || !chave.GetResultado().Value) {
        const QString porque = chave.GetResultado().Mensage.trimmed();
        return recusar(
            QStringLiteral("A chave de acesso da NF-e (Id de infNFe) não é válida: %1%2")
                .arg(nota->Chave, porque.isEmpty() ? QString() : QStringLiteral(" (") + porque + QLatin1Char(')')));
    }
    if (!NotaDaEmpresa(*nota, cnpjEmpresa)) {
        return recusar(QStringLiteral("A NF-e %1 não é da empresa: nem o emitente (%2) nem o destinatário (%3) é o "
                                      "CNPJ da empresa.")
                           .arg(nota->Chave, nota->CnpjEmitente, nota->CnpjDestinatario));
    }
    if (ChaveJaImportada(conexao, nota->Chave)) {
        return recusar(QStringLiteral("A NF-e %1 já foi importada.").arg(nota->Chave));
    }
    return nota;
}

// One refused file does not stop the scan: it goes to recusados, when the caller gave a list, and
// to the error log, and the next file is read.
QList<TNFeFornecedor> CarregarPastaXML(TConexao &conexao, const QString &pasta, const QString &cnpjEmpresa,
                                       const QString &pastaSchemas, QList<TArquivoRecusado> *recusados,
                                       const std::function<QDate()> &hoje)
{
    QList<TNFeFornecedor> notas;
    const QDir dir(pasta);
    const auto recusar = [recusados](const QString &nome, const QString &motivo) {
        if (recusados) {
            recusados->append({nome, motivo});
        }
        try {
            // Both texts go in a single arg() call, which replaces the markers in one pass;
            // chained calls would also replace a "%2" that is part of a file name.
            WriteErrorLog(QStringLiteral("Importar XML: arquivo recusado \"%1\": %2").arg(nome, motivo));
        } catch (const std::exception &) {
            // the log cannot be written: the scan goes on
        }
    };
    // Unsorted: the file system's order. Every "*.xml" file is read, whatever its name: a note
    // saved under another name than its key is a note all the same.
    const QFileInfoList arquivos =
        dir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &fi : arquivos) {
        // Must come before the isFile test, because Qt's isFile follows links and answers true for
        // a link to an ordinary file.
        if (fi.isSymLink()) {
            recusar(fi.fileName(), QStringLiteral("É um atalho para outro arquivo e não é lido."));
            continue;
        }
        // The QDir::System filter also lists pipes, sockets and device files on Unix; they are
        // reported here and never opened, since reading a pipe could block the scan.
        if (!fi.isFile()) {
            recusar(fi.fileName(), QStringLiteral("Não é um arquivo comum e não é lido."));
            continue;
        }
        QString motivo;
        std::optional<TNFeFornecedor> nota =
            CarregarXMLFornecedor(conexao, fi.absoluteFilePath(), cnpjEmpresa, pastaSchemas, &motivo, hoje);
        if (nota) {
            notas << std::move(*nota);
        } else {
            recusar(fi.fileName(), motivo.isEmpty() ? QStringLiteral("Arquivo sem NF-e.") : motivo);
        }
    }
    return notas;
}

// Returns the first field that needs attention, in the order nature, CFOP, cash register, payment
// type, account; Nenhum means the import may go on.
TCampoImportacao VerificarImportacao(const TEscolhasImportacaoNFe &e, const QString &caption,
                                     const std::function<bool(int idCaixa)> &caixaAberto)
{
    if (e.IdNatOp == 0) {
        ShowMessageBox(QStringLiteral("Selecione a natureza de operação."), caption, MsgFlags::Information);
        return TCampoImportacao::Natureza;
    }
    if (e.CodCfop.trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione o CFOP."), caption, MsgFlags::Information);
        return TCampoImportacao::Cfop;
    }
    // Without a cash register no payables are written, so a Yes here ends the check at once:
    // payment type, account and the state of the register are not looked at. Any other answer
    // sends the user back to the register field.
    if (e.IdCaixa == 0) {
        const int r = ShowMessageBox(
            QStringLiteral("Os dados para a importação das duplicatas não estão selecionados, deseja continuar?"),
            caption, MsgFlags::Question);
        return r == MsgResult::Yes ? TCampoImportacao::Nenhum : TCampoImportacao::Caixa;
    }
    if (e.CodTipoPg.trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione uma forma de pagamento."), caption, MsgFlags::Information);
        return TCampoImportacao::FormaPgto;
    }
    if (e.CodContasCaixa.trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione uma conta do caixa."), caption, MsgFlags::Information);
        return TCampoImportacao::ContaCaixa;
    }
    // A missing callback counts as a register that is not open; calling an empty std::function
    // would throw. No message is shown at this point, unlike for the fields above.
    if (!caixaAberto || !caixaAberto(e.IdCaixa)) {
        return TCampoImportacao::Caixa;
    }
    return TCampoImportacao::Nenhum;
}

namespace {

// Named locks are the server's, shared by every database on it: the name carries the database.
const QString UImportarXML_NomeTrava =
    QStringLiteral("LEFT(CONCAT('fornecedor:', :doc, ':', DATABASE()), 64)");

// The suppliers' locks an import holds until its suppliers are kept or taken back.
class UImportarXML_Travas
{
public:
    // QSqlDatabase is a handle, so this copy refers to the same connection. That is required: a
    // named lock belongs to the session that took it, and only that session can release it.
    explicit UImportarXML_Travas(const QSqlDatabase &db) : m_db(db) {}
    ~UImportarXML_Travas()
    {
        for (const QString &doc : std::as_const(m_docs)) {
            try {
                LiberarCadastroFornecedor(m_db, doc);
            } catch (...) {
                // the session's end releases it all the same
            }
        }
    }
    // A copy would release the same locks a second time, possibly while the first object still
    // relies on them.
    UImportarXML_Travas(const UImportarXML_Travas &) = delete;
    UImportarXML_Travas &operator=(const UImportarXML_Travas &) = delete;
    // False when another workstation holds one of them; those taken stay until the end.
    bool Travar(const QList<const TNFeFornecedor *> &notas, QString &recusa)
    {
        QStringList docs;
        for (const TNFeFornecedor *n : notas) {
            docs << DocumentoImportacao(n->CnpjEmitente);
        }
        // One order for every workstation.
        docs.sort();
        // As locks are not waited for, the common order lets one of two runs with the same
        // suppliers win: whoever takes the first document goes on to the next. In opposite orders
        // each could hold what the other needs, and both would be refused. Several notes of one
        // supplier need a single lock and a single release.
        docs.removeDuplicates();
        for (const QString &doc : std::as_const(docs)) {
            if (!TravarCadastroFornecedor(m_db, doc)) {
                recusa = QStringLiteral("O fornecedor de CNPJ/CPF %1 está sendo cadastrado por outra estação. "
                                        "Nada foi importado; tente novamente quando ela terminar a importação.")
                             .arg(doc);
                return false;
            }
            // Recorded only once the lock is held, so the destructor releases exactly those taken,
            // also after a refusal halfway through the list.
            m_docs << doc;
        }
        return true;
    }

private:
    QSqlDatabase m_db;
    QStringList m_docs;
};

} // namespace

// The zero timeout makes GET_LOCK answer at once: 1 when taken, 0 when another session holds it,
// NULL on an error, which toInt also turns into 0. MySQL limits lock names to 64 characters, hence
// the LEFT in the name: "fornecedor:", 14 characters of document and ":" use 26 and leave 38 for
// the database name, and a longer one is cut.
bool TravarCadastroFornecedor(const QSqlDatabase &db, const QString &doc)
{
    QSqlQuery q(db);
    P::Preparar(q, QStringLiteral("SELECT GET_LOCK(%1, 0)").arg(UImportarXML_NomeTrava));
    q.bindValue(QStringLiteral(":doc"), doc);
    P::Executar(q);
    return q.next() && q.value(0).toInt() == 1;
}

// Has to run on the connection that took the lock and with the same normalized document, as the
// name is built again from it.
void LiberarCadastroFornecedor(const QSqlDatabase &db, const QString &doc)
{
    QSqlQuery q(db);
    P::Preparar(q, QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(UImportarXML_NomeTrava));
    q.bindValue(QStringLiteral(":doc"), doc);
    P::Executar(q);
}

// Searches the register for each note's emitter and appends a person when none is found. It opens
// no unit of work itself; the caller's one decides whether the new rows stay. The guard object is
// created before the loop so that the filter also goes when an exception leaves it.
void CadastrarFornecedores(TDM1 &dm, const QList<const TNFeFornecedor *> &notas)
{
    TDataSet &p = *dm.zqPessoas;
    TConexao &c = *dm.ZConnection;
    UImportarXML_SemFiltro semFiltro(p);
    for (const TNFeFornecedor *n : notas) {
        const QString doc = DocumentoImportacao(n->CnpjEmitente);
        p.SetParam(QStringLiteral("cpfCnpjImportacao"), doc);
        if (!AddSQLCondition(p, QStringLiteral("p.cpfCnpj = :cpfCnpjImportacao"))) {
            throw Exception(QStringLiteral("Não foi possível consultar os fornecedores."));
        }
        // A supplier already registered is left as it is; the note's name and address do not
        // overwrite the stored ones.
        if (!p.IsEmpty()) {
            continue;
        }
        const TNFeFornecedorEndereco &e = n->EnderecoEmitente;
        p.Append();
        UImportarXML_Texto(p, "tpFornecedor", QStringLiteral("S"));
        // A CPF (11 digits) is a person; anything else a firm.
        UImportarXML_Texto(p, "tipo", doc.size() == 11 ? QStringLiteral("F") : QStringLiteral("J"));
        UImportarXML_Texto(p, "razaoSocial", n->xNomeEmitente);
        UImportarXML_Texto(p, "nomeFantasia", n->xNomeEmitente);
        // Stored in the normalized form because the searches compare this column with that form; a
        // masked value would not be found by the next import.
        UImportarXML_Texto(p, "cpfCnpj", doc);
        UImportarXML_Texto(p, "rgIe", n->IEEmitente);
        UImportarXML_Texto(p, "im", n->IMEmitente);
        UImportarXML_Texto(p, "uf", e.UF);
        // The city is a reference: a code the city table lacks stays empty.
        if (UImportarXML_CidadeExiste(c, e.cMun)) {
            UImportarXML_Texto(p, "codCidade", e.cMun);
        }
        // The name is stored even when the code was left out, so the city's text is not lost.
        UImportarXML_Texto(p, "cidade", e.xMun);
        UImportarXML_Texto(p, "bairro", e.xBairro);
        UImportarXML_Texto(p, "logradouro", e.xLgr);
        UImportarXML_Texto(p, "numero", e.nro);
        UImportarXML_Texto(p, "complemento", e.xCpl);
        // All eight digits, leading zeros kept.
        QString cep;
        // Drops the mask and stays in text: "01234-567" gives "01234567", where a number would
        // lose the zero.
        for (const QChar ch : e.CEP) {
            if (ch.isDigit()) {
                cep += ch;
            }
        }
        UImportarXML_Texto(p, "cep", cep);
        UImportarXML_Texto(p, "tel", e.fone);
        // Posted before the next note is searched, so a new supplier with several notes has its
        // row in place by then.
        p.Post();
    }
}

// Adds to lista an entry for each item code its supplier has no link for. It has to run after the
// suppliers are registered, in the same session, or the entries of a new supplier would carry id
// 0.
void ColetarCodigosSemVinculo(TConexao &conexao, const QList<const TNFeFornecedor *> &notas,
                              TListaFornecedorProduto &lista)
{
    for (const TNFeFornecedor *n : notas) {
        QSqlQuery q = P::NovaConsulta(conexao);
        // The LEFT JOIN still returns one row for a supplier without links, with a null code; an
        // inner join would lose the id and name of the newly registered ones.
        P::Preparar(q, QStringLiteral("SELECT p.idPessoa, p.razaoSocial, fp.codFornecedor FROM pessoas p "
                                      "LEFT JOIN fornecedor_produtos fp ON fp.idPessoa = p.idPessoa "
                                      "WHERE p.cpfCnpj = :cnpj"));
        q.bindValue(QStringLiteral(":cnpj"), DocumentoImportacao(n->CnpjEmitente));
        P::Executar(q);
        qint32 idFor = 0;
        QString nomeFor;
        QStringList codigos;
        bool primeira = true;
        while (q.next()) {
            if (primeira) {
                idFor = q.value(0).toInt();
                nomeFor = q.value(1).toString();
                primeira = false;
            }
            if (!q.value(2).isNull()) {
                codigos << q.value(2).toString();
            }
        }
        for (const TNFeFornecedorItem &it : n->Itens) {
            // Exactly as the supplier writes it: a code that differs only in case is another code.
            if (codigos.contains(it.cProd, Qt::CaseSensitive)) {
                continue;
            }
            bool repetido = false;
            // The pair of supplier and code identifies an entry: the same code from two suppliers
            // makes two entries, while a repeat from one supplier, in this or an earlier note,
            // keeps the first one's description and price.
            for (qsizetype i = 0; i < lista.Count(); ++i) {
                const TFornecedorProduto *e = lista[i];
                if (e->fIdFor == idFor && e->fCodigo == it.cProd) {
                    repetido = true;
                    break;
                }
            }
            if (repetido) {
                continue;
            }
            auto *e = new TFornecedorProduto;
            e->fNumNf = n->nNF;
            e->fIdFor = idFor;
            e->fNomeFor = nomeFor;
            e->fCodigo = it.cProd;
            e->fDescricao = it.xProd;
            e->fUn = it.uTrib;
            e->fNcm = it.NCM;
            // The unit price is the item's total over its quantity: 120.00 for 10 gives 12.00. A
            // zero quantity gives a zero price instead of a division by zero.
            e->fValCompra = it.qCom == Currency() ? Currency() : it.vProd / it.qCom;
            // "SEM GTIN" is the NF-e layout's text for a product without a barcode; kept as it is,
            // it would pass for a code.
            e->fCodBarras = it.cEAN.compare(QLatin1String("SEM GTIN"), Qt::CaseInsensitive) == 0 ? QString() : it.cEAN;
            lista.Add(e);
        }
    }
}

// Goes through lock, registration, linking and writing in that order. The locks are declared
// outside the inner block, so they outlast its commit or undo: released earlier, they would let
// another workstation search before the new supplier is visible and register it twice.
TResultadoImportacao ImportarNotas(TDM1 &dm, const QList<const TNFeFornecedor *> &notas,
                                   const TEscolhasImportacaoNFe &escolhas,
                                   const std::function<bool(TListaFornecedorProduto &)> &vincular)
{
    TResultadoImportacao r;
    // Another workstation importing notes of the same new supplier holds its registration until
    // its suppliers are kept or taken back: this run is refused before anything is written, and
    // once that one has ended it finds the supplier already registered (the search below runs
    // after the lock).
    UImportarXML_Travas travas(dm.ZConnection->Db());
    if (!travas.Travar(notas, r.Mensagem)) {
        return r;
    }
    {
        // The suppliers and the links wait here: a run abandoned at the link window takes back
        // the suppliers it registered.
        TUnidadeTrabalho fornecedores(*dm.ZConnection);
        CadastrarFornecedores(dm, notas);
        TListaFornecedorProduto lista;
        ColetarCodigosSemVinculo(*dm.ZConnection, notas, lista);
        // The callback runs only when some code lacks a link. With codes pending, a missing
        // callback abandons the run just as a false answer does.
        if (lista.Count() > 0 && !(vincular && vincular(lista))) {
            fornecedores.Desfazer();
            r.Abandonada = true;
            return r;
        }
        // Committed before the first note, as each note has a unit of work of its own. From here
        // on the suppliers and links stay, even if a note is refused.
        fornecedores.Confirmar();
    }
    for (const TNFeFornecedor *n : notas) {
        const TReturnBoolean g = GravarNotaFornecedor(dm, *n, escolhas);
        // The first refusal ends the run, but earlier notes are already committed: with five notes
        // and the third refused, Gravadas counts two and the last two are not tried.
        if (g.HasError) {
            r.Mensagem = g.Mensage;
            return r;
        }
        ++r.Gravadas;
    }
    return r;
}

// With a count of zero the text is the first sentence alone, as there are no waiting notes to
// explain.
QString MensagemImportacao(int gravadas)
{
    QString texto = QString::number(gravadas) + QStringLiteral(" NFe(s) importada(s) com sucesso.");
    if (gravadas > 0) {
        // The notes are written in the situation "M": nothing tells the user otherwise that the
        // goods are not in stock yet.
        texto += QStringLiteral("\rAs notas importadas aguardam na situação \"M\" (montando) e o estoque ainda não "
                                "foi movimentado: abra cada nota em \"Entrada no Estoque\" e passe-a para a "
                                "situação \"E\" para dar entrada no estoque.");
    }
    return texto;
}

QString MensagemArquivosRecusados(const QList<TArquivoRecusado> &recusados)
{
    // No refusals give an empty text rather than a heading with a zero, so the caller can tell
    // that there is nothing to show.
    if (recusados.isEmpty()) {
        return QString();
    }
    QStringList linhas{QStringLiteral("%1 arquivo(s) não foram carregados:").arg(recusados.size())};
    for (const TArquivoRecusado &a : recusados) {
        // Joined with + and not put through arg(), so a percent sign in a file name or reason
        // stays as it is. Two refused files give three lines: the heading and one for each.
        linhas << a.Arquivo + QStringLiteral(": ") + a.Motivo;
    }
    return linhas.join(QLatin1Char('\r'));
}
