#include "sales/PrerequisitosNFCe.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UComandosPreparados.h"
#include "core/UConexao.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/USchemasNFe.h"
#include "fiscal/UTrocaArquivosNFe.h"
#include "fiscal/uBloMovimentacao.h"
#include "shell/UVariaveisGlobais.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

QSqlQuery PrerequisitosNFCe_Executar(TConexao &conexao, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        throw Exception(q.lastError().text());
    }
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    return q;
}

} // namespace

namespace PrerequisitosNFCe {

QStringList Pendencias(TConexao &conexao, const TEmpresa &empresa, const std::optional<QList<qint64>> &produtos)
{
    QStringList p;
    if (!produtos && !CfgBool(conexao, Cfg::NFCe_ativado)) {
        p << QStringLiteral("ligar a opção \"Usar NFC-e\" (Configurações, NF-e)");
    }
    // The emitter has a default, the outside program; a shop that never chose one would send
    // its notes to a program it may not have.
    const int emissor = CfgInt(conexao, Cfg::NFe_EmissorNFe, -1);
    if (emissor < 0 || emissor > 2) {
        p << QStringLiteral("escolher o emissor da NFC-e: Próprio, UniNFe ou Monitor (Configurações, NF-e)");
    }
    // The system's own emitter signs with the certificate and puts the CSC in the QR code; an
    // outside program keeps both itself.
    if (emissor == 0) {
        if (CfgInt(conexao, Cfg::NFe_TipoCertificado) == 0) {
            const QString arquivo = CfgText(conexao, Cfg::NFe_CaminhoCertificado).trimmed();
            if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile()) {
                p << QStringLiteral(
                    "informar o arquivo do certificado digital A1 e a sua senha (Configurações Livres, NFe)");
            }
        } else if (CfgText(conexao, Cfg::NFe_numeroSerieCertificado).trimmed().isEmpty()) {
            p << QStringLiteral("escolher o certificado digital pelo número de série (Configurações Livres, NFe)");
        }
        if (CfgCscNFCe(conexao, empresa.CSC).trimmed().isEmpty()) {
            p << QStringLiteral("informar o CSC, código de segurança do contribuinte (Configurações, NF-e)");
        }
        if (empresa.IdToken.trimmed().isEmpty()) {
            p << QStringLiteral("informar o identificador do CSC, o Id Token (Configurações, NF-e)");
        }
    }
    // The folders the chosen emitter demands, all of them at once and by the captions of the
    // settings screen (the emitter itself stops at the first, naming it by its own words).
    if (emissor >= 0 && emissor <= 2) {
        for (const TPastaEmissorNFe &pasta : TEmissorNFeFactory::Pastas(TTipoEmissorNFe(emissor))) {
            if (!TrocaArquivosNFe::PastaExiste(empresa.*pasta.Pasta)) {
                p << QStringLiteral("informar a pasta \"%1\" do emissor, uma pasta que exista nesta estação "
                                    "(Configurações, NF-e)")
                         .arg(pasta.Rotulo);
            }
        }
        if (!TrocaArquivosNFe::PastaExiste(PastaSchemasNFe(conexao))) {
            p << QStringLiteral("informar a pasta dos schemas da NF-e (Configurações Livres, NFe)");
        }
    }
    // "Outros" goes on the note with the type's description (xPag, 2 to 60 characters; NT 2020.006,
    // rejection 441): a type without one would stop the note after its number was drawn.
    {
        QSqlQuery q = PrerequisitosNFCe_Executar(
            conexao,
            QStringLiteral("SELECT codTipoPg FROM tipo_pg WHERE tPag = 99 AND CHAR_LENGTH(TRIM(COALESCE(descricao, "
                           "''))) < 2 ORDER BY codTipoPg"),
            {});
        QStringList tipos;
        while (q.next()) {
            tipos << q.value(0).toString().trimmed();
        }
        if (!tipos.isEmpty()) {
            p << QStringLiteral("dar às formas de pagamento \"[99] Outros\" uma descrição de 2 a 60 caracteres, que "
                                "vai na nota: %1 (cadastro das formas de pagamento)")
                     .arg(tipos.join(QStringLiteral(", ")));
        }
    }
    if (empresa.Ambiente != 1 && empresa.Ambiente != 2) {
        p << QStringLiteral("escolher o ambiente: produção ou homologação (Configurações, NF-e)");
    }
    const int natOp = CfgInt(conexao, Cfg::NFCe_natOp);
    bool natOpCadastrada = false;
    bool natOpLida = natOp <= 0;
    QStringList sem;
    // The close's read-ahead of the sale's products already holds their CFOP and the nature of
    // operation: no exchange of its own.
    const uBloMovimentacao::TProdutosDaNota *lidos =
        produtos && !produtos->isEmpty() ? uBloMovimentacao::TProdutosDaNota::Para(conexao, *produtos) : nullptr;
    if (lidos && (!lidos->NatOpCadastrada() || lidos->IdNatOp() != natOp)) {
        lidos = nullptr;
    }
    if (lidos) {
        natOpCadastrada = natOp > 0 && *lidos->NatOpCadastrada();
        natOpLida = true;
        QList<qint64> ids = *produtos;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        for (const qint64 id : ids) {
            const auto it = lidos->Produtos().constFind(id);
            if (it != lidos->Produtos().constEnd() && it->value(QStringLiteral("codCFOP")).toString().trimmed().isEmpty()) {
                sem << QString::number(id) + QStringLiteral(" - ") + it->value(QStringLiteral("nome")).toString().trimmed();
            }
        }
    } else if (produtos && !produtos->isEmpty()) {
        // A statement of one shape for any sale, kept on the connection: a fixed number of keys a
        // run, the last run's free places repeating its last key; the first run also asks for the
        // nature of operation (its first row), so a counter close asks once.
        constexpr qsizetype porVez = 20;
        QStringList marcas;
        for (qsizetype i = 0; i < porVez; ++i) {
            marcas << QStringLiteral("?");
        }
        const QString semCfop = QStringLiteral("SELECT 1 AS ordem, idProduto, nome, 0 AS natOp FROM produtos WHERE "
                                               "idProduto IN (") +
                                marcas.join(QLatin1Char(',')) +
                                QStringLiteral(") AND (codCfop IS NULL OR TRIM(codCfop) = '')");
        const QString comNatOp = QStringLiteral("SELECT 0 AS ordem, 0 AS idProduto, '' AS nome, EXISTS (SELECT 1 FROM "
                                                "nat_op WHERE idNatOp = ?) AS natOp UNION ALL ") +
                                 semCfop + QStringLiteral(" ORDER BY ordem, idProduto");
        // In key order, so the runs name the products in that order too.
        QList<qint64> ids = *produtos;
        std::sort(ids.begin(), ids.end());
        for (qsizetype inicio = 0; inicio < ids.size(); inicio += porVez) {
            const bool perguntaNatOp = !natOpLida;
            QSqlQuery &q =
                ComandoPreparado(conexao, perguntaNatOp ? comNatOp : semCfop + QStringLiteral(" ORDER BY idProduto"));
            int marca = 0;
            if (perguntaNatOp) {
                q.bindValue(marca++, natOp);
            }
            for (qsizetype i = 0; i < porVez; ++i) {
                q.bindValue(marca++, ids.at(std::min(inicio + i, ids.size() - 1)));
            }
            if (!q.exec()) {
                throw Exception(q.lastError().text());
            }
            while (q.next()) {
                if (q.value(0).toInt() == 0) {
                    natOpCadastrada = q.value(3).toInt() != 0;
                    natOpLida = true;
                } else {
                    sem << q.value(1).toString() + QStringLiteral(" - ") + q.value(2).toString().trimmed();
                }
            }
        }
    }
    if (!natOpLida) {
        QSqlQuery &q = ComandoPreparado(conexao, QStringLiteral("SELECT 1 FROM nat_op WHERE idNatOp = ?"));
        q.bindValue(0, natOp);
        if (!q.exec()) {
            throw Exception(q.lastError().text());
        }
        natOpCadastrada = q.next();
    }
    if (!natOpCadastrada) {
        p << QStringLiteral("escolher a natureza de operação da NFC-e (Configurações, NF-e)");
    }
    if (produtos) {
        if (!sem.isEmpty()) {
            p << QStringLiteral("informar o CFOP da NFC-e no cadastro do produto: ") + sem.join(QStringLiteral(", "));
        }
    } else {
        // A service (its group's kind "S") goes on the service document, never on an NFC-e.
        QSqlQuery q = PrerequisitosNFCe_Executar(
            conexao,
            QStringLiteral("SELECT COUNT(*) FROM produtos p LEFT JOIN grupo_produtos g ON g.idgrupoProduto = "
                           "p.idgrupoProduto WHERE p.status = 'A' AND COALESCE(g.tipo, '') <> 'S' "
                           "AND (p.codCfop IS NULL OR TRIM(p.codCfop) = '')"),
            {});
        const qint64 n = q.next() ? q.value(0).toLongLong() : 0;
        if (n == 1) {
            p << QStringLiteral("informar o CFOP da NFC-e de 1 produto ativo (cadastro do produto)");
        } else if (n > 1) {
            p << QStringLiteral("informar o CFOP da NFC-e de %1 produtos ativos (cadastro do produto)").arg(n);
        }
    }
    return p;
}

QString Mensagem(const QStringList &pendencias)
{
    if (pendencias.isEmpty()) {
        return QString();
    }
    QString m = QStringLiteral("Para emitir a NFC-e ainda é preciso:");
    for (const QString &s : pendencias) {
        m += QStringLiteral("\r- ") + s + QLatin1Char(';');
    }
    m.chop(1);
    return m + QLatin1Char('.');
}

} // namespace PrerequisitosNFCe
