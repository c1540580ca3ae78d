#include "relations/ui/TelasProspeccao.h"

#include "core/UConexao.h"
#include "shell/UVariaveisGlobais.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSqlQuery>
#include <QVariant>

TFiltroProspeccao TelasProspeccao_Filtro(const QDateEdit *inicio, const QDateEdit *fim,
                                         std::optional<qint64> idVendedor, const QComboBox *solOrcamento,
                                         const QComboBox *situacao, const QComboBox *reacao)
{
    TFiltroProspeccao f;
    f.Inicio = inicio->date();
    f.Fim = fim->date();
    f.IdVendedor = idVendedor;
    f.SolOrcamento = solOrcamento->currentIndex();
    f.Situacao = situacao->currentIndex();
    f.Reacao = reacao->currentIndex();
    return f;
}

std::optional<TelasProspeccao_Vendedor> TelasProspeccao_VendedorDoOperador(TConexao &conexao)
{
    const auto id = VendedorDoOperadorProspeccao(conexao, IdOperadorLogado.toInt());
    if (!id) {
        return std::nullopt;
    }
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("SELECT razaoSocial FROM pessoas WHERE idPessoa = ?"));
    q.addBindValue(*id);
    return TelasProspeccao_Vendedor{*id, q.exec() && q.next() ? q.value(0).toString() : QString()};
}
