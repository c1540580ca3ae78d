// Internal processes: the statements that read them with their derived values and conditions,
// and the steps that move a process and its items, each writing its history entry. The history
// entries always carry the operator given at construction and the server's moment.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class TConexao;

// History status codes.
enum TStatusHistorico : int { shCriacao = 1, shVisualizacao = 2, shEncerramento = 3, shAtualizacao = 4 };

// Which processes a list shows.
enum class TStatusFiltro { Todos, Pendentes, EmAberto, Conferido, Encerrado };

struct TFiltroProcessos
{
    qint64 idProprietario = 0; // 0: every owner
    qint64 idCriador = 0;      // 0: every creator
    qint64 idSetor = 0;        // 0: every sector (the owner's link)
    qint64 idCliente = 0;      // 0: every customer
    TStatusFiltro status = TStatusFiltro::Todos;
    QDate inicio, fim; // opening date, both included (EmAberto, Conferido, Encerrado)
    // "Pendentes" without the not-closed term (the search dialog and the report).
    bool pendentesSemNaoEncerrado = false;
};

// A statement with its bound values, in the order of their names.
struct TConsultaProcessos
{
    QString sql;
    QList<QPair<QString, QVariant>> parametros;
};

struct TOperadorProcesso
{
    qint64 idOperador = 0;
    QString login;
};

struct TArquivoProcesso
{
    QString nome;
    QByteArray conteudo;
};

class TProcessos
{
public:
    TProcessos(TConexao &conexao, qint64 idOperador, const QString &caption = QString());
    TProcessos(const TProcessos &) = delete;
    TProcessos &operator=(const TProcessos &) = delete;

    // --- Statements -----------------------------------------------------------------------
    // The derived values of a process `pr` as SQL expressions.
    static QString SqlAbertura();
    static QString SqlEncerramento();
    static QString SqlFimDoPrazo();
    // The conditions on a process `pr`.
    static QString SqlFechado();
    static QString SqlLido();
    static QString SqlAtrasado();
    static QString SqlPendente(); // (not read and not closed) or overdue
    // Processes with dtHrAbertura, dtHrEncerramento, FimDoPrazo, Criador, Proprietario, Setor,
    // NomeCliente and the table's columns, filtered and ordered by process number.
    static TConsultaProcessos Consulta(const TFiltroProcessos &filtro);
    // The keys of the processes the filter lists, in their order.
    QList<qint64> Listar(const TFiltroProcessos &filtro) const;
    // How many pending processes the operator owns.
    int Pendentes(qint64 idProprietario) const;

    static QString StatusDesc(const QVariant &status);
    // "003" for item 3.
    static QString NumeroItem(int idItem);

    // --- Operations ------------------------------------------------------------------------
    // Refuses a process without items ("Adicione um Processo!"); false then.
    bool ChecaDados(qint64 idProcesso) const;
    // The creation entry, when the process has none. True when written.
    bool HistoricoCriacao(qint64 idProcesso);
    // The owner with the fewest processes among the active operators marked for processes
    // (of the sector, when one is given). Refuses with a message when nobody qualifies.
    TOperadorProcesso DistribuirProcesso(qint64 idSetor) const;
    // Highest item number of the process + 1; the process row stays locked to the caller's end.
    int ProximoItem(qint64 idProcesso);
    // A new item with the next number; its row key.
    qint64 AdicionarItem(qint64 idProcesso, const QString &descricao, int praso, qint64 idProcessoBase = 0);

    // A status-4 entry with the text and, when a path is given, its file; both or nothing.
    // The file is read first; one above the server's packet limit is refused before any write.
    // Kept for the caller's commit. Value: the entry's key.
    qint64 InserirNoHistorico(qint64 idProcesso, const QString &texto, const QString &caminhoArquivo = QString());
    // The read entry, once; committed. True when written.
    bool MarcarComoLido(qint64 idProcesso);
    // Concludes an open item ("Concluído item 003"); committed. True when it changed.
    bool ConcluirItem(qint64 idProcessoItem);
    // Asks, reopens the item ("Reaberto item 003") and removes one closing entry; committed.
    // True when a closing entry was removed.
    bool ReabrirItem(qint64 idProcessoItem, bool *reaberto = nullptr);
    // Refuses with an open item, asks, writes the closing entry once; committed. True when written.
    bool EncerrarProcesso(qint64 idProcesso);
    // Deletes the processes closed before `hoje` minus one year (the server's date when null),
    // with their items, history and files; committed. Value: processes deleted.
    int ApagarProcessos(const QDate &hoje = QDate());

    // The attachment of a history entry; empty name when there is none.
    TArquivoProcesso Arquivo(qint64 idProcessoHistorico) const;
    // The stored name as a file name to propose: no folders, no "..", no control characters.
    static QString NomeProposto(const QString &nomeGuardado);
    // A name fit for `arquivos.nome` (50 characters), shortened keeping its extension.
    static QString NomeParaGuardar(const QString &nomeArquivo);
    // Writes the bytes to `caminho` unchanged; raises on failure.
    static void GravarArquivo(const QString &caminho, const QByteArray &conteudo);

private:
    bool temStatus(qint64 idProcesso, int status) const;
    qint64 inserirHistorico(qint64 idProcesso, int status, const QVariant &descricao);
    void travarProcesso(qint64 idProcesso) const;

    TConexao &m_conexao;
    qint64 m_idOperador;
    QString m_caption;
};
