// An exam written through the catalogue is a product made by the system: the product register
// never lists it, while the catalogue does.
#include "TelasClinicaTeste.h"
#include "clinic/Blo.Exames.h"
#include "registries/ui/UlstProtudos.h"

#include <QStringList>

namespace Teste_Blo_Exames {

using BloExames::TExamesBlo;
using DtoExames::TExamesDto;
using namespace ClinicaTeste;

class ExamesNoCadastroTest : public TelasClinicaTeste
{
protected:
    void prepare() override
    {
        TelasClinicaTeste::prepare();
        Grupo(901, QStringLiteral("LABORATORIO"));
        Grava(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, status, automatico) VALUES"
                             " (300, 901, 'RACAO', 'A', 'N')"));
    }
};

TEST_F(ExamesNoCadastroTest, AnExamIsInTheCatalogueAndNotInTheProductRegister)
{
    REQUIRE_TEST_DB();
    TExamesDto exame;
    exame.Nome.SetValue(QStringLiteral("HEMOGRAMA"));
    exame.IdgrupoProduto.SetValue(901);
    TExamesBlo blo(dm->ZConnection);
    blo.SetDto(&exame);
    const TReturnBoolean posted = blo.Post();
    ASSERT_FALSE(posted.HasError) << posted.Mensage.toStdString();
    const QString idExame = QString::number(exame.IdProduto.Value());

    const TReturnObjLst<TExamesDto> catalogo = blo.SelectAll();
    ASSERT_FALSE(catalogo.HasError) << catalogo.Mensage.toStdString();
    ASSERT_EQ(1, catalogo.Value->Count());
    EXPECT_EQ(exame.IdProduto.Value(), catalogo.Value->First()->IdProduto.Value());

    TlstProtudos *l = Abrir<TlstProtudos>();
    ASSERT_NE(nullptr, l);
    TDataSet *q = l->ZQMestre();
    ASSERT_NE(nullptr, q);
    QStringList ids;
    for (int i = 0; i < q->RecordCount(); ++i) {
        ids << q->RowValue(i, q->FieldByName(QStringLiteral("idProduto"))).toString();
    }
    EXPECT_TRUE(ids.contains(QStringLiteral("300"))) << ids.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(ids.contains(idExame)) << ids.join(QLatin1Char('|')).toStdString();
}

} // namespace Teste_Blo_Exames
