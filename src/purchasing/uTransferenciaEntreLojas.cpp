/*
 * Sends an exit movement as a text file and turns such a file into an entry at the receiving
 * store. The header and items held by the object are the meeting point: CarregarMovimentacao fills
 * them from the database for GravarArquivo, and LerArquivo fills them from the file for
 * ImportarMovimentacao. Enviar and Receber run those pairs in order. ImportarMovimentacao has to
 * run inside an open unit of work, because it locks a row and writes header, items and totals in
 * several statements. The sending store is found by its CNPJ without punctuation, and its product
 * codes through fornecedor_produtos.
 */
#include "purchasing/uTransferenciaEntreLojas.h"

#include "core/CodePages.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "fiscal/uSqlParametros.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <exception>
#include <memory>
#include <vector>

namespace P = uSqlParametros;
using namespace uTransferenciaEntreLojas_DTL;

namespace {

const QString &uTransferenciaEntreLojas_Titulo()
{
    static const QString t = QStringLiteral("Transferencia entre lojas");
    return t;
}

// A CNPJ as the file and the comparisons take it: letters and digits, letters in upper case.
QString uTransferenciaEntreLojas_Cnpj(const QString &texto)
{
    QString d;
    for (const QChar c : texto) {
        if (c.isLetterOrNumber()) {
            d += c.toUpper();
        }
    }
    return d;
}

// The stored CNPJ stripped of its punctuation on the server, so that "11.444.777/0001-61" and
// "11444777000161" are the same store.
const char *const uTransferenciaEntreLojas_CnpjSql =
    "UPPER(REPLACE(REPLACE(REPLACE(REPLACE(TRIM(p.cpfCnpj), '.', ''), '/', ''), '-', ''), ' ', ''))";

// Splits the file into lines whatever its encoding and line ends. An empty file gives an empty
// list, so a caller has to test for that before taking the first line.
QStringList uTransferenciaEntreLojas_Linhas(const QByteArray &bytes)
{
    QString texto;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        texto = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        texto = d.decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        texto = d.decode(bytes.mid(2));
    } else {
        texto = DecodificarPagina(bytes, TPaginaCodigo::pc1252);
    }
    // The pair goes first: replacing a lone CR before it would turn one CR LF into two line ends
    // and put an empty line after each record.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    // The end of the last record leaves one empty piece after the split: "C|..." and "I|...", both
    // ended, give three pieces and two lines. One piece is dropped and no more, so a further blank
    // line at the end stays and LerArquivo refuses it.
    if (!linhas.isEmpty() && linhas.last().isEmpty()) {
        linhas.removeLast();
    }
    return linhas;
}

[[noreturn]] void uTransferenciaEntreLojas_LinhaInvalida(const QString &arquivo, int numero, const char *tipo,
                                                         int campos)
{
    throw Exception(QStringLiteral("O arquivo \"%1\" não é um arquivo de transferência válido: a linha %2 "
                                   "deveria ser do tipo \"%3\" com %4 campos.")
                        .arg(arquivo)
                        .arg(numero)
                        .arg(QString::fromLatin1(tipo))
                        .arg(campos));
}

// Quantity times factor (or times price), kept to four decimals.
Currency uTransferenciaEntreLojas_Produto(Currency a, Currency b)
{
    return (a * b).rounded(4);
}

} // namespace

// The connection is kept by reference and has to outlive this object. The company is copied, so a
// later change to the caller's TEmpresa does not reach it.
TTransferenciaEntreLojas::TTransferenciaEntreLojas(TConexao &conexao, const TEmpresa &empresa)
    : fConexao(conexao), fEmpresa(empresa)
{
}

QString TTransferenciaEntreLojas::GravarArquivo(const QString &Pasta)
{
    QDir pasta(Pasta);
    if (!pasta.exists() && !QDir().mkdir(Pasta)) {
        throw Exception(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(Pasta));
    }
    // Movement 57 issued on 5 March 2024 gives "Transferencia_57_de_2024_03_05.txt". The name
    // depends on nothing else, so sending the same movement again to the same folder replaces the
    // earlier file.
    const QString nome = QStringLiteral("Transferencia_") + fCabecalho.fID + QStringLiteral("_de_") +
                         fCabecalho.Data().toString(QStringLiteral("yyyy_MM_dd")) + QStringLiteral(".txt");
    const QString caminho = pasta.filePath(nome);

    // ToString turns separators and line ends inside the texts into spaces, so the CR LF added
    // here is the one line end of the record.
    QByteArray bytes = CodificarPagina(fCabecalho.ToString(), TPaginaCodigo::pc1252) + "\r\n";
    for (int i = 0; i < fItens.Count(); ++i) {
        bytes += CodificarPagina(fItens[i].ToString(), TPaginaCodigo::pc1252) + "\r\n";
    }
    // Written beside and renamed over the name: a failed write leaves no half file behind.
    QSaveFile f(caminho);
    // The order matters: commit does the rename and is reached only after the whole content was
    // accepted. On an earlier failure the exception destroys f uncommitted, which discards the
    // temporary file and leaves a former file of that name in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    }
    return caminho;
}

void TTransferenciaEntreLojas::LerArquivo(const QString &Arquivo)
{
    QFileInfo info(Arquivo);
    if (!info.exists() || !info.isFile()) {
        throw Exception(QStringLiteral("O arquivo \"%1\" não foi encontrado.").arg(Arquivo));
    }
    if (info.size() > TamanhoMaximoArquivo) {
        throw Exception(
            QStringLiteral("O arquivo \"%1\" é grande demais para um arquivo de transferência.").arg(Arquivo));
    }
    QFile f(Arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        throw Exception(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(Arquivo, f.errorString()));
    }
    // One byte above the limit is asked for, so a file that grew after the size check is still
    // caught, without ever holding more than 10485761 bytes in memory.
    const QByteArray bytes = f.read(TamanhoMaximoArquivo + 1);
    if (bytes.size() > TamanhoMaximoArquivo) {
        throw Exception(
            QStringLiteral("O arquivo \"%1\" é grande demais para um arquivo de transferência.").arg(Arquivo));
    }
    const QStringList linhas = uTransferenciaEntreLojas_Linhas(bytes);

    // Read whole into new records first: a bad line leaves the transfer as it was.
    if (linhas.isEmpty() || !linhas.first().startsWith(QStringLiteral("C|")) ||
        linhas.first().count(QLatin1Char('|')) < 11) {
        // Eleven separators make the twelve fields. The test is a minimum: a header with more
        // passes, and LerLinha ignores what follows the twelfth.
        uTransferenciaEntreLojas_LinhaInvalida(Arquivo, 1, "C", 12);
    }
    TCabecalho cabecalho;
    cabecalho.LerLinha(linhas.first());
    std::vector<std::unique_ptr<TItem>> itens;
    // Index 0 is the header, so the items start at 1 and the message adds 1 to give the line
    // number as an editor shows it. A file with a header alone passes and leaves the transfer
    // without items.
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QString &l = linhas.at(i);
        if (!l.startsWith(QStringLiteral("I|")) || l.count(QLatin1Char('|')) < 7) {
            // Seven separators make the eight fields, as in "I|1|250|Caneta|UN|2.00|1.50|3.00".
            uTransferenciaEntreLojas_LinhaInvalida(Arquivo, int(i + 1), "I", 8);
        }
        auto item = std::make_unique<TItem>();
        item->LerLinha(l);
        itens.push_back(std::move(item));
    }
    // No line can be refused from here on, so header and items change together and belong to the
    // same file.
    fCabecalho = cabecalho;
    fItens.Clear();
    for (auto &item : itens) {
        fItens.Add(std::move(item));
    }
}

// Header and items are built in local objects through the checking setters. An invalid CNPJ, city
// code, date or negative amount therefore throws before the transfer held is touched.
void TTransferenciaEntreLojas::CarregarMovimentacao(qint64 Id)
{
    QSqlQuery m = P::NovaConsulta(fConexao);
    P::Preparar(m,
                QStringLiteral("SELECT idMovimentacao, dtEmissao, hrEmissao, cpfCnpj, nomePessoa, codcidade, infCpl\n"
                               "FROM movimentacao WHERE idMovimentacao = :id"));
    m.bindValue(QStringLiteral(":id"), Id);
    P::Executar(m);
    if (!m.next()) {
        throw Exception(QStringLiteral("A movimentação %1 não foi encontrada.").arg(Id));
    }
    TCabecalho c;
    c.SetID(P::LerInteiro(m.value(0)));
    c.SetData(P::LerData(m.value(1)));
    // A movement without an issue time gives an invalid QTime, which SetHora refuses with its own
    // message instead of writing midnight.
    c.SetHora(m.value(2).isNull() ? QTime() : P::LerHora(m.value(2)));
    c.Emitente().SetCNPJ(fEmpresa.CNPJ);
    c.Emitente().SetNome(fEmpresa.RazaoSocial);
    c.Emitente().SetCodigoCidade(fEmpresa.CodCidade);
    c.Destinatario().SetCNPJ(P::LerTexto(m.value(3)));
    c.Destinatario().SetNome(P::LerTexto(m.value(4)));
    c.Destinatario().SetCodigoCidade(P::LerTexto(m.value(5)));
    c.SetObservacoes(P::LerTexto(m.value(6)));

    QSqlQuery q = P::NovaConsulta(fConexao);
    P::Preparar(q, QStringLiteral("SELECT i.idItem, i.idProduto, p.nome, p.un, i.qtde, p.valCompra, i.valUn\n"
                                  "FROM itens i JOIN produtos p ON p.idProduto = i.idProduto\n"
                                  "WHERE i.idMovimentacao = :id ORDER BY i.idItem"));
    q.bindValue(QStringLiteral(":id"), Id);
    P::Executar(q);
    TListaItens itens;
    Currency total;
    while (q.next()) {
        TItem *item = itens.Add();
        item->SetItem(int(P::LerInteiro(q.value(0))));
        item->SetIdProduto(P::LerInteiro(q.value(1)));
        item->SetNome(P::LerTexto(q.value(2)));
        item->SetUnidade(P::LerTexto(q.value(3)));
        // The setter keeps two decimals as text and Quantidade() reads that text back. A stored
        // 0.3333 at 10.00 becomes "0.33" and adds 3.30 to the total, not 3.33.
        item->SetQuantidade(P::LerMoeda(q.value(4)));
        item->SetValorCompra(P::LerMoeda(q.value(5)));
        item->SetValorVenda(P::LerMoeda(q.value(6)));
        // The total the receiver sees is that of the texts it reads.
        total = total + uTransferenciaEntreLojas_Produto(item->Quantidade(), item->ValorVenda());
    }
    c.SetValorTotal(total);
    // Reached after the last check has passed. The items are then copied into new objects, since
    // the local list goes away with this method.
    fCabecalho = c;
    fItens.Clear();
    for (int i = 0; i < itens.Count(); ++i) {
        fItens.Add(std::make_unique<TItem>(itens[i]));
    }
}

// Nothing is caught here, unlike in Receber: a failure to load or to write goes to the caller as
// an exception, and the success message is not shown.
QString TTransferenciaEntreLojas::Enviar(qint64 Id, const QString &Pasta)
{
    CarregarMovimentacao(Id);
    const QString caminho = GravarArquivo(Pasta);
    ShowMessageBox(QStringLiteral("A geração do arquivo para envio foi concluida."), uTransferenciaEntreLojas_Titulo(),
                   MsgFlags::Information);
    return caminho;
}

bool TTransferenciaEntreLojas::Receber(const QString &Arquivo, int idNatOp, int idEstoque)
{
    // Read before the unit of work begins, so a bad file costs no transaction.
    try {
        LerArquivo(Arquivo);
    } catch (const std::exception &e) {
        ShowMessageBox(P::Mensagem(e), uTransferenciaEntreLojas_Titulo(), MsgFlags::Error);
        return false;
    }
    // Both sides are compared without punctuation and in upper case, so a company stored as
    // "11.444.777/0001-61" matches the file's "11444777000161".
    const QString empresa = uTransferenciaEntreLojas_Cnpj(fEmpresa.CNPJ);
    if (uTransferenciaEntreLojas_Cnpj(fCabecalho.Emitente().fCNPJ) == empresa) {
        ShowMessageBox(QStringLiteral("Não é possível dar entrada de uma arquivo gerado pela própria empresa"),
                       uTransferenciaEntreLojas_Titulo(), MsgFlags::Error);
        return false;
    }
    if (uTransferenciaEntreLojas_Cnpj(fCabecalho.Destinatario().fCNPJ) != empresa) {
        ShowMessageBox(QStringLiteral("Não é possível dar entrada de um arquivo destinado a outra empresa"),
                       uTransferenciaEntreLojas_Titulo(), MsgFlags::Error);
        return false;
    }
    try {
        // The inner handler undoes the work whatever was thrown, a failed Confirmar included, and
        // passes it on. The outer one then shows the message, so the dialog does not wait for the
        // user with the unit still open. What does not derive from std::exception is undone as
        // well but leaves this method.
        TUnidadeTrabalho unidade(fConexao);
        try {
            ImportarMovimentacao(idNatOp, idEstoque);
            unidade.Confirmar();
        } catch (...) {
            unidade.Desfazer();
            throw;
        }
    } catch (const std::exception &e) {
        ShowMessageBox(P::Mensagem(e), uTransferenciaEntreLojas_Titulo(), MsgFlags::Error);
        return false;
    }
    ShowMessageBox(QStringLiteral("Recebimento concluido."), uTransferenciaEntreLojas_Titulo(), MsgFlags::Information);
    return true;
}

// Compares the file's product codes with the links of the sending store and offers those without
// one to Vincular. Links are not read again afterwards; ImportarMovimentacao does that and refuses
// an item still without one.
bool TTransferenciaEntreLojas::AssociarProdutos()
{
    // The LEFT JOIN returns a store that has no links yet as one row with a null code. With an
    // inner join it would be reported as not found, and its first file could not be linked.
    QSqlQuery q = P::NovaConsulta(fConexao);
    P::Preparar(q, QStringLiteral("SELECT p.idPessoa, p.razaoSocial, fp.codFornecedor\n"
                                  "FROM pessoas p LEFT JOIN fornecedor_produtos fp ON fp.idPessoa = p.idPessoa\n"
                                  "WHERE ") +
                       QLatin1String(uTransferenciaEntreLojas_CnpjSql) + QStringLiteral(" = :cnpj"));
    q.bindValue(QStringLiteral(":cnpj"), uTransferenciaEntreLojas_Cnpj(fCabecalho.Emitente().fCNPJ));
    P::Executar(q);
    qint64 idPessoa = 0;
    QString razao;
    QStringList codigos;
    while (q.next()) {
        // An idPessoa of 0 means no row was taken yet. The first row settles the person, and codes
        // of another person with the same CNPJ are left out.
        if (idPessoa == 0) {
            idPessoa = P::LerInteiro(q.value(0));
            razao = P::LerTexto(q.value(1));
        }
        if (P::LerInteiro(q.value(0)) == idPessoa && !q.value(2).isNull()) {
            codigos << q.value(2).toString().toUpper();
        }
    }
    if (idPessoa == 0) {
        throw Exception(QStringLiteral("Loja não encontrada."));
    }
    try {
        TListaFornecedorProduto candidatos(false, true);
        for (int i = 0; i < fItens.Count(); ++i) {
            // The sender's idProduto, written as decimal text, is the supplier code here: product
            // 250 is looked up as "250". ImportarMovimentacao builds the same text, and the two
            // have to stay alike.
            const QString codigo = QString::number(fItens[i].IdProduto());
            if (codigos.contains(codigo.toUpper())) {
                continue;
            }
            auto *c = new TFornecedorProduto;
            c->fIdFor = qint32(idPessoa);
            c->fNomeFor = razao;
            c->fCodigo = codigo;
            c->fDescricao = fItens[i].Nome();
            c->fUn = fItens[i].Unidade();
            candidatos.Add(c);
        }
        // With nothing to link the window is not opened, so a file whose codes are known can be
        // imported while Vincular is unset.
        if (candidatos.Count() == 0) {
            return true;
        }
        // The function is tested first because calling an empty std::function throws. Unset and
        // refused both end as false.
        return Vincular && Vincular(candidatos);
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("Erro ao Associar Produto\n") + P::Mensagem(e));
    }
}

// With bloquear the store's row stays locked until the caller's transaction ends, so that call
// belongs inside a unit of work. Without it this is a plain search that leaves no lock.
qint64 TTransferenciaEntreLojas::EntradaRecebida(qint64 idPessoa, qint64 idEnvio, bool bloquear)
{
    QSqlQuery q = P::NovaConsulta(fConexao);
    if (bloquear) {
        // Two workstations taking the same file wait on the store's row, one after the other.
        P::Preparar(q, QStringLiteral("SELECT idPessoa FROM pessoas WHERE idPessoa = :p FOR UPDATE"));
        q.bindValue(QStringLiteral(":p"), idPessoa);
        P::Executar(q);
    }
    // The sender's number is unique only within its own database, so the store is part of the
    // search: two stores may both send a movement 57. An entry whose stMov is 'C' does not count,
    // and its file can be received again.
    P::Preparar(q, QStringLiteral("SELECT idMovimentacao FROM movimentacao\n"
                                  "WHERE tpNota = 'TRA' AND modoMov = 'E' AND stMov <> 'C'\n"
                                  "  AND idPessoa = :p AND numFabricacao = :envio\n"
                                  "ORDER BY idMovimentacao LIMIT 1"));
    q.bindValue(QStringLiteral(":p"), idPessoa);
    q.bindValue(QStringLiteral(":envio"), QString::number(idEnvio));
    P::Executar(q);
    return q.next() ? P::LerInteiro(q.value(0)) : 0;
}

// Needs the header and items already loaded. It neither confirms nor undoes: an exception may come
// after the movement was inserted, and the caller has to undo what was written.
qint64 TTransferenciaEntreLojas::ImportarMovimentacao(int idNatOp, int idEstoque)
{
    // The LEFT JOIN keeps a store whose city is not in cidades, with uf and cidade null. When
    // several persons share the CNPJ, the lowest idPessoa is taken.
    QSqlQuery loja = P::NovaConsulta(fConexao);
    P::Preparar(loja,
                QStringLiteral("SELECT p.idPessoa, p.cpfCnpj, p.rgIe, p.razaoSocial, p.codCidade, c.uf, c.cidade,\n"
                               "  p.bairro, p.logradouro, p.numero, p.complemento, p.cep, p.tel, p.email\n"
                               "FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade\n"
                               "WHERE ") +
                    QLatin1String(uTransferenciaEntreLojas_CnpjSql) +
                    QStringLiteral(" = :cnpj ORDER BY p.idPessoa LIMIT 1"));
    loja.bindValue(QStringLiteral(":cnpj"), uTransferenciaEntreLojas_Cnpj(fCabecalho.Emitente().fCNPJ));
    P::Executar(loja);
    if (!loja.next()) {
        throw Exception(QStringLiteral("Loja não encontrada."));
    }
    const qint64 idPessoa = P::LerInteiro(loja.value(0));
    const qint64 idEnvio = fCabecalho.ID();
    const auto recusarRepetido = [&](qint64 entrada) {
        if (entrada > 0) {
            throw Exception(QStringLiteral("Este arquivo de transferência já foi recebido (entrada %1).").arg(entrada));
        }
    };
    // Asked before the link window, so that nobody links codes for a file that cannot enter,
    // and again under the store's lock right before the entry is written.
    recusarRepetido(EntradaRecebida(idPessoa, idEnvio, false));
    if (!AssociarProdutos()) {
        throw Exception(QStringLiteral("Produtos não associados."));
    }
    // The link window may have stayed open for long, and another workstation may have entered the
    // file meanwhile. Asking with the lock before the window would hold the store's row during
    // that wait.
    recusarRepetido(EntradaRecebida(idPessoa, idEnvio, true));

    QSqlQuery q = P::NovaConsulta(fConexao);
    P::Executar(q, QStringLiteral("SELECT UUID()"));
    if (!q.next()) {
        throw Exception(QStringLiteral("O servidor não forneceu um UUID."));
    }
    // Copied out because q is prepared again just below, which drops this result. The value goes
    // into the new row and serves to find its idMovimentacao afterwards.
    const QString uuid = q.value(0).toString();

    P::Preparar(q, QStringLiteral(
                       "INSERT INTO movimentacao (idPessoa, cpfCnpj, rgIe, nomePessoa, codcidade, uf, cidade, bairro,\n"
                       "  logradouro, numero, complemento, cep, telefone, emial, stMov, tpNota, modoMov, idNatOp,\n"
                       "  idOperador, dtMovimentacao, hrMovimentacao, dtEmissao, hrEmissao, totalBruto, totalLiquido,\n"
                       "  docProprio, uuId, infCpl, numFabricacao)\n"
                       "VALUES (:idPessoa, :cpfCnpj, :rgIe, :nome, :codcidade, :uf, :cidade, :bairro, :logradouro,\n"
                       "  :numero, :complemento, :cep, :telefone, :email, 'E', 'TRA', 'E', :natOp, :operador,\n"
                       "  :dtMov, :hrMov, :dtEmissao, :hrEmissao, :total, :total2, 'S', :uuid, :infCpl, :envio)"));
    q.bindValue(QStringLiteral(":idPessoa"), idPessoa);
    const char *const campos[] = {":cpfCnpj", ":rgIe",     ":nome",       ":codcidade", ":uf",
                                  ":cidade",  ":bairro",   ":logradouro", ":numero",    ":complemento",
                                  ":cep",     ":telefone", ":email"};
    // Placeholder i takes column i + 1, since column 0 is idPessoa: ":cpfCnpj" takes column 1 and
    // ":email" column 13. The array has to keep the order of the SELECT above. Values pass as
    // read, so a NULL stays NULL.
    for (int i = 0; i < 13; ++i) {
        q.bindValue(QString::fromLatin1(campos[i]), loja.value(i + 1));
    }
    q.bindValue(QStringLiteral(":natOp"), idNatOp);
    q.bindValue(QStringLiteral(":operador"),
                IdOperadorLogado.isEmpty() ? P::NuloInteiro() : QVariant(IdOperadorLogado));
    // The movement carries the moment of receipt, while dtEmissao and hrEmissao keep those of the
    // sender's file.
    q.bindValue(QStringLiteral(":dtMov"), P::Data(QDate::currentDate()));
    q.bindValue(QStringLiteral(":hrMov"), P::Hora(QTime::currentTime()));
    q.bindValue(QStringLiteral(":dtEmissao"), P::Data(fCabecalho.Data()));
    q.bindValue(QStringLiteral(":hrEmissao"), P::Hora(fCabecalho.Hora()));
    // The sender's total holds the place until the items are in; the UPDATE at the end replaces
    // both totals with the sum at this store's prices.
    q.bindValue(QStringLiteral(":total"), P::Moeda(fCabecalho.ValorTotal()));
    q.bindValue(QStringLiteral(":total2"), P::Moeda(fCabecalho.ValorTotal()));
    q.bindValue(QStringLiteral(":uuid"), uuid);
    q.bindValue(QStringLiteral(":infCpl"), P::Texto(fCabecalho.Observacoes()));
    // Written as the same decimal text that EntradaRecebida searches for; another form here would
    // let the file enter twice.
    q.bindValue(QStringLiteral(":envio"), QString::number(idEnvio));
    P::Executar(q);

    P::Preparar(q, QStringLiteral("SELECT idMovimentacao FROM movimentacao WHERE uuId = :uuid"));
    q.bindValue(QStringLiteral(":uuid"), uuid);
    P::Executar(q);
    if (!q.next()) {
        throw Exception(QStringLiteral("A entrada gravada não foi encontrada."));
    }
    const qint64 idMov = P::LerInteiro(q.value(0));

    // One link of the sending store: its code, the product here, the factor that converts its
    // quantity, and this store's purchase price.
    struct Vinculo
    {
        QString Codigo;
        qint64 IdProduto = 0;
        Currency Fator;
        Currency ValCompra;
    };
    // Read once, after the link window, so that links made there are included. The list is not
    // changed afterwards, which keeps the pointer v taken into it valid.
    std::vector<Vinculo> vinculos;
    P::Preparar(q, QStringLiteral("SELECT fp.codFornecedor, fp.idProduto, fp.fatorConversao, p.valCompra\n"
                                  "FROM fornecedor_produtos fp JOIN produtos p ON p.idProduto = fp.idProduto\n"
                                  "WHERE fp.idPessoa = :p ORDER BY fp.idFornecedorProduto"));
    q.bindValue(QStringLiteral(":p"), idPessoa);
    P::Executar(q);
    while (q.next()) {
        vinculos.push_back(
            {q.value(0).toString(), P::LerInteiro(q.value(1)), P::LerMoeda(q.value(2)), P::LerMoeda(q.value(3))});
    }

    QSqlQuery ins = P::NovaConsulta(fConexao);
    P::Preparar(
        ins, QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idEstoque, idProduto, qtde, valUn, subTotal)\n"
                            "VALUES (:mov, :item, :estoque, :produto, :qtde, :valUn, :subTotal)"));
    for (int i = 0; i < fItens.Count(); ++i) {
        const TItem &item = fItens[i];
        const QString codigo = QString::number(item.IdProduto());
        const Vinculo *v = nullptr;
        // The links come in order of idFornecedorProduto, so when a code is linked twice the older
        // id wins.
        for (const Vinculo &c : vinculos) {
            if (c.Codigo.compare(codigo, Qt::CaseInsensitive) == 0) {
                v = &c;
                break;
            }
        }
        // Reached when Vincular answered true but left a code without a link. The movement is
        // already inserted at this point, so the caller's undo has to remove it.
        if (!v) {
            throw Exception(QStringLiteral("Produtos não associados."));
        }
        // Two boxes with a factor of 12 enter as 24 units. At a purchase price of 1.50 here the
        // subtotal is 36.00; the prices in the file are not used for the item.
        const Currency qtde = uTransferenciaEntreLojas_Produto(item.Quantidade(), v->Fator);
        ins.bindValue(QStringLiteral(":mov"), idMov);
        ins.bindValue(QStringLiteral(":item"), item.Item());
        ins.bindValue(QStringLiteral(":estoque"), idEstoque);
        ins.bindValue(QStringLiteral(":produto"), v->IdProduto);
        ins.bindValue(QStringLiteral(":qtde"), P::Moeda(qtde));
        ins.bindValue(QStringLiteral(":valUn"), P::Moeda(v->ValCompra));
        // The subtotal is brought to two decimals per item, before the sum: 1.5 at 2.3456 gives
        // 3.5184 and is stored as 3.52.
        ins.bindValue(QStringLiteral(":subTotal"),
                      P::Moeda(uTransferenciaEntreLojas_Produto(qtde, v->ValCompra).rounded(2)));
        P::Executar(ins);
    }

    // MySQL evaluates the assignments from left to right, so totalLiquido takes the sum just set;
    // in the reverse order it would copy the sender's total. COALESCE gives 0 for a movement
    // without items. The INSERT above leaves cancelado out, so the sum relies on the column's
    // default being 'N'.
    P::Preparar(q,
                QStringLiteral("UPDATE movimentacao m\n"
                               "SET m.totalBruto = (SELECT COALESCE(SUM(i.subTotal), 0) FROM itens i\n"
                               "                    WHERE i.idMovimentacao = m.idMovimentacao AND i.cancelado = 'N'),\n"
                               "    m.totalLiquido = m.totalBruto\n"
                               "WHERE m.idMovimentacao = :mov"));
    q.bindValue(QStringLiteral(":mov"), idMov);
    P::Executar(q);
    return idMov;
}

// Works on the raw integer, which counts ten-thousandths: dividing by 100 rounds to cents and
// multiplying by 100 restores the scale. 2.5 at 0.41 is 1.025, raw 10250, quotient 102.5, so the
// even 102 gives 1.02; a product of 1.035 gives 104 and 1.04.
Currency SubtotalItemTransferencia(const Currency &qtde, const Currency &valUn)
{
    const Currency produto = qtde.rounded(4) * valUn.rounded(4);
    return Currency::fromRaw(Currency::roundedQuotient(produto.raw(), 100) * 100);
}
